// The page reader.
//
// Input: the text, as a file to print holds it. Its last 5 bytes also place
// the reader by hand (they stay part of the text): a page number and a byte
// offset.
//
// The text is read page by page to its end, then back to the first page,
// with what every page must keep: at most 100 lines, no CR, LF, SUB or NUL in
// a line, the layer separator only in the middle of a line of odd length, the
// reader never past the end of the text, forward reading ending within as many
// pages as the text has bytes (and one), and each page read backward the same
// as it was forward. Then a fresh view is put on a page and an offset of the
// text with no page starts remembered, as when it arrives there by other means,
// and reads back one page (the search for the second form feed back) and
// forward again.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/CFile.h"
#include "view/CartaView.h"

namespace {

using Page = std::vector<std::string>;

FUZZ_NO_COVERAGE void CheckPage(const CCartaView& v)
{
    FUZZ_CHECK(v.m_nLines >= 0 && v.m_nLines <= CCartaView::MAX_LINES);
    FUZZ_CHECK(v.m_lines.GetSize() == CCartaView::MAX_LINES);
    FUZZ_CHECK(v.m_nPagePos >= 0 && v.m_nPagePos <= v.m_nTextLength + 1);
    for (int i = 0; i < v.m_nLines; ++i) {
        const std::string& line = v.m_lines[i].str();
        for (const char c : line)
            FUZZ_CHECK(c != '\r' && c != '\n' && c != '\x1a' && c != '\0');
        const int nSep = v.GetLayerSeparator(i);
        if (nSep >= 0) {
            FUZZ_CHECK(line.size() % 2 == 1);
            FUZZ_CHECK(static_cast<size_t>(nSep) == line.size() / 2);
            FUZZ_CHECK(static_cast<unsigned char>(line[static_cast<size_t>(nSep)]) == CCartaView::LAYER_SEPARATOR);
        } else {
            FUZZ_CHECK(nSep == -1);
        }
    }
    FUZZ_CHECK(v.GetLayerSeparator(v.m_nLines) == -1);
}

Page Lines(const CCartaView& v)
{
    Page lines;
    for (int i = 0; i < v.m_nLines; ++i)
        lines.push_back(v.m_lines[i].str());
    return lines;
}

// Opens the text as a print job does: tail trimmed, reader at the start.
void Open(CCartaView& view, const std::string& strPath, size_t nSize)
{
    FUZZ_CHECK(view.m_fileText.Open(strPath.c_str(), CFile::modeRead));
    FUZZ_CHECK(view.TrimTextTail());
    FUZZ_CHECK(view.m_nTextLength <= static_cast<LONG>(nSize));
    FUZZ_CHECK(nSize == 0 || view.m_nTextLength >= 0);
    view.m_nPagePos = 0;
    view.m_nPage = 0;
    view.m_fileText.Seek(0, CFile::begin);
}

void ForwardAndBack(const std::string& strPath, size_t nSize)
{
    CCartaView view;
    Open(view, strPath, nSize);
    std::vector<Page> pages;
    for (;;) {
        const UINT nBefore = view.m_nPage;
        const BOOL bMore = view.ReadPage(TRUE);
        CheckPage(view);
        if (view.m_nPage == nBefore)
            break;
        FUZZ_CHECK(view.m_nPage == nBefore + 1);
        pages.push_back(Lines(view));
        FUZZ_CHECK(pages.size() <= nSize + 1); // forward reading ends
        if (!bMore)
            break;
    }
    // Past the end there is never another page.
    FUZZ_CHECK(!view.ReadPage(TRUE));
    CheckPage(view);

    for (UINT nPage = view.m_nPage; nPage > 1; --nPage) {
        FUZZ_CHECK(view.ReadPage(FALSE));
        CheckPage(view);
        FUZZ_CHECK(view.m_nPage == nPage - 1);
        FUZZ_CHECK(Lines(view) == pages[nPage - 2]);
    }
}

void PlacedByHand(const std::string& strPath, const uint8_t* data, size_t nSize)
{
    if (nSize < 5)
        return;
    const uint8_t* p = data + nSize - 5;
    const UINT nPage = 2 + p[0] % 200;
    const uint32_t nWord = static_cast<uint32_t>(p[1]) | static_cast<uint32_t>(p[2]) << 8 |
                           static_cast<uint32_t>(p[3]) << 16 | static_cast<uint32_t>(p[4]) << 24;

    CCartaView view;
    Open(view, strPath, nSize);
    // Anywhere from the start to just past the end of the text.
    const LONG nPos = static_cast<LONG>(nWord % (static_cast<uint32_t>(view.m_nTextLength) + 2));
    view.m_nPage = nPage;
    view.m_nPagePos = nPos;
    view.m_fileText.Seek(nPos, CFile::begin);

    FUZZ_CHECK(view.ReadPage(FALSE));
    CheckPage(view);
    FUZZ_CHECK(view.m_nPage == nPage - 1);
    const BOOL bMore = view.ReadPage(TRUE);
    CheckPage(view);
    FUZZ_CHECK(view.m_nPage == nPage || (!bMore && view.m_nPage == nPage - 1));
    if (bMore) {
        // Back over the page just read: its start is remembered now.
        const Page forward = Lines(view);
        const LONG nAfter = view.m_nPagePos;
        view.ReadPage(TRUE);
        CheckPage(view);
        if (view.m_nPage == nPage + 1) {
            FUZZ_CHECK(view.ReadPage(FALSE));
            CheckPage(view);
            FUZZ_CHECK(view.m_nPage == nPage);
            FUZZ_CHECK(Lines(view) == forward);
            FUZZ_CHECK(view.m_nPagePos == nAfter);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string strPath = fuzz::WorkDir() + "/text.txt";
    fuzz::WriteFile("text.txt", data, size);
    ForwardAndBack(strPath, size);
    PlacedByHand(strPath, data, size);
    return 0;
}
