// The page reader.
//
// Input: the text, as a file to print holds it. Its last 5 bytes also place
// the reader by hand (they stay part of the text): a page number and a byte
// offset. Its first byte, when 0x80 or above, also picks the lines a page
// holds on the sheet (1 to 100) and, by its bit 0x40, the OEM face; any
// other text has pages of 100 lines and the default face. A text that is
// UTF-8 is read as such, as a print job reads it.
//
// The text is read page by page to its end, then back to the first page,
// with what every page must keep: at most the lines the sheet holds, no CR,
// LF, SUB, NUL, TAB or backspace in a line (a TAB and a backspace move the
// typing position, never print), the layer separator only in the middle of
// a line of odd length, the reader never past the end of the text, forward reading
// ending within as many pages as the text has bytes (and one), the last
// page reached at once by a fresh reader as it was read, and each
// page read backward the same as it was forward: with the page starts the
// reader remembers, and from a fresh view put at the end of a page whose
// step back must land exactly on the page before (form feeds around both,
// the two within the window). Then a fresh view is put on a page and an
// offset of the text with no page starts remembered, as when it arrives
// there by other means, and reads back one page (the search for the second
// form feed back) and forward again.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/system/CFile.h"
#include "view/CartaView.h"

namespace {

using Page = std::vector<std::string>;

FUZZ_NO_COVERAGE void CheckPage(const CCartaView& v)
{
    FUZZ_CHECK(v.m_nPageLines >= 1 && v.m_nPageLines <= CCartaView::MAX_LINES);
    FUZZ_CHECK(v.m_nLines >= 0 && v.m_nLines <= v.m_nPageLines);
    FUZZ_CHECK(v.m_lines.GetSize() == CCartaView::MAX_LINES);
    FUZZ_CHECK(v.m_nPagePos >= 0 && v.m_nPagePos <= v.m_nTextLength + 1);
    for (int i = 0; i < v.m_nLines; ++i) {
        const std::string& line = v.m_lines[i].str();
        for (const char c : line)
            FUZZ_CHECK(c != '\r' && c != '\n' && c != '\x1a' && c != '\0' && c != '\t' && c != '\b');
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

// Opens the text as a print job does: tail trimmed, encoding decided, the
// sheet's lines set, reader at the start.
void Open(CCartaView& view, const std::string& strPath, const uint8_t* data, size_t nSize)
{
    if (nSize > 0 && data[0] >= 0x80) {
        view.m_bOemCharset = (data[0] & 0x40) ? TRUE : FALSE;
        view.SetPaperFit(1 + data[0] % CCartaView::MAX_LINES, 0);
    }
    FUZZ_CHECK(view.m_fileText.Open(strPath.c_str(), CFile::modeRead));
    FUZZ_CHECK(view.TrimTextTail());
    FUZZ_CHECK(view.m_nTextLength <= static_cast<LONG>(nSize));
    FUZZ_CHECK(nSize == 0 || view.m_nTextLength >= 0);
    view.ScanTextEncoding();
    view.m_nPagePos = 0;
    view.m_nPage = 0;
    view.m_fileText.Seek(0, CFile::begin);
}

// A page as forward reading met it: where it began and ended, and whether
// more text followed it.
struct Span {
    LONG nStart = 0;
    LONG nEnd = 0;
    BOOL bMore = FALSE;
};

constexpr unsigned char FF = 0x0C;
constexpr LONG MAX_EXACT_SPAN = CCartaView::PAGE_WINDOW - 2;
// Pages checked with a fresh reader each, at most, per input.
constexpr int MAX_FRESH_CHECKS = 4;

// With no page starts remembered, the step back from page k lands exactly on
// page k - 1 when page k began right after the form feed that ended page
// k - 1 and not on an ignored one, page k - 1 began right after a form feed
// (and not on an ignored one either) or is the first page, and the two span
// at most the window less 2 bytes: the search back from the end of page k
// then finds exactly the form feeds around page k - 1.
bool LandsExactly(const std::vector<Span>& spans, size_t k, const uint8_t* text)
{
    const Span& held = spans[k - 1];
    const Span& before = spans[k - 2];
    const bool bHeldAfterFormFeed = before.bMore && held.nStart == before.nEnd && held.nStart > 0 &&
                                    text[held.nStart - 1] == FF && text[held.nStart] != FF;
    const bool bHeldEndsAtFormFeed = held.bMore && held.nEnd > held.nStart && text[held.nEnd - 1] == FF;
    const bool bBeforeAfterFormFeed =
        k - 1 == 1 || (before.nStart > 0 && text[before.nStart - 1] == FF && text[before.nStart] != FF);
    return bHeldAfterFormFeed && bHeldEndsAtFormFeed && bBeforeAfterFormFeed &&
           held.nEnd - before.nStart <= MAX_EXACT_SPAN;
}

void ForwardAndBack(const std::string& strPath, const uint8_t* data, size_t nSize)
{
    CCartaView view;
    Open(view, strPath, data, nSize);
    std::vector<Page> pages;
    std::vector<Span> spans;
    for (;;) {
        const UINT nBefore = view.m_nPage;
        const LONG nStart = view.m_nPagePos;
        const BOOL bMore = view.ReadPage(TRUE);
        CheckPage(view);
        if (view.m_nPage == nBefore)
            break;
        FUZZ_CHECK(view.m_nPage == nBefore + 1);
        pages.push_back(Lines(view));
        spans.push_back({nStart, view.m_nPagePos, bMore});
        FUZZ_CHECK(pages.size() <= nSize + 1); // forward reading ends
        if (!bMore)
            break;
    }
    // Past the end there is never another page.
    FUZZ_CHECK(!view.ReadPage(TRUE));
    CheckPage(view);

    // Straight to the last page from a fresh reader, the pages before it
    // passed over without their lines: the same page, ending where it
    // ended, with the same notes; and any page from there as read forward.
    if (!pages.empty()) {
        CCartaView jumped;
        Open(jumped, strPath, data, nSize);
        FUZZ_CHECK(!jumped.GoToPage(static_cast<UINT>(pages.size()) + 1));
        CheckPage(jumped);
        FUZZ_CHECK(jumped.m_nPage == pages.size());
        FUZZ_CHECK(Lines(jumped) == pages.back());
        FUZZ_CHECK(jumped.m_nPagePos == view.m_nPagePos);
        FUZZ_CHECK(jumped.JobNotesText().str() == view.JobNotesText().str());
        const UINT nPage = 1 + static_cast<UINT>(nSize % pages.size());
        jumped.GoToPage(nPage);
        FUZZ_CHECK(Lines(jumped) == pages[nPage - 1]);
    }

    // Back with the page starts remembered: exactly the pages read forward.
    for (UINT nPage = view.m_nPage; nPage > 1; --nPage) {
        FUZZ_CHECK(view.ReadPage(FALSE));
        CheckPage(view);
        FUZZ_CHECK(view.m_nPage == nPage - 1);
        FUZZ_CHECK(Lines(view) == pages[nPage - 2]);
    }

    // Back without them, from the end of page k, where it must land exactly.
    int nChecks = 0;
    for (size_t k = 2; k <= spans.size() && nChecks < MAX_FRESH_CHECKS; ++k) {
        if (!LandsExactly(spans, k, data))
            continue;
        ++nChecks;
        CCartaView fresh;
        Open(fresh, strPath, data, nSize);
        fresh.m_nPage = static_cast<UINT>(k);
        fresh.m_nPagePos = spans[k - 1].nEnd;
        fresh.m_fileText.Seek(fresh.m_nPagePos, CFile::begin);
        FUZZ_CHECK(fresh.ReadPage(FALSE));
        CheckPage(fresh);
        FUZZ_CHECK(fresh.m_nPage == k - 1);
        FUZZ_CHECK(Lines(fresh) == pages[k - 2]);
        FUZZ_CHECK(fresh.m_nPagePos == spans[k - 2].nEnd);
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
    Open(view, strPath, data, nSize);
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
    ForwardAndBack(strPath, data, size);
    PlacedByHand(strPath, data, size);
    return 0;
}
