#include <algorithm>

#include "../platform/system/Utf8.h"
#include "PageCut.h"

namespace {

constexpr char BLANK = ' ';

// Columns up to the last one that prints something, blanks after it being
// nothing on paper.
int PrintedWidth(const CString& strLine, int nFrom, int nTo)
{
    for (int c = nTo; c > nFrom; --c)
        if (strLine[c - 1] != BLANK)
            return c - nFrom;
    return 0;
}

} // namespace

// Stores the line in progress. Text typed since the last CR is closed as a
// layer first, so that a line without CR (LF-only files, text before a form
// feed) is not lost.
void CCartaView::FinishLine(CTypedLayer& base, CTypedLayer& over, CTypedLayer& layer)
{
    if (!layer.IsEmpty())
        CloseLayer(base, over, layer);
    // A line struck only by CRs is merged as ever; backspaces strike cell by cell.
    CString& strBase = base.GetCells();
    BOOL bLayered = FALSE;
    if (!base.IsStruck() && !over.IsStruck()) {
        bLayered = !over.IsEmpty();
        MergeOverstrike(strBase, over.GetCells());
        m_lines.SetAt(m_nLines, strBase);
    } else {
        m_lines.SetAt(m_nLines, MergeStruckLayers(base, over, static_cast<char>(LAYER_SEPARATOR)));
        const CString& strLine = m_lines[m_nLines];
        bLayered = strLine.GetLength() > std::max(base.GetCells().GetLength(), over.GetCells().GetLength());
    }
    const CString& strLine = m_lines[m_nLines];
    const int nSep = bLayered ? (strLine.GetLength() - 1) / 2 : -1;
    m_nLayerSep[m_nLines] = nSep;
    ++m_nLines;

    if (m_nFitColumns > 0) {
        const int nWidth = bLayered ? std::max(PrintedWidth(strLine, 0, nSep),
                                               PrintedWidth(strLine, nSep + 1, strLine.GetLength()))
                                    : PrintedWidth(strLine, 0, strLine.GetLength());
        if (nWidth > m_nFitColumns)
            ++m_nPageWideLines;
    }
}

// A page read forward for the first time in the job adds to its notes.
void CCartaView::NotePage()
{
    if (m_nPage <= m_nNotedPages)
        return;
    m_nNotedPages = m_nPage;
    m_nWideLines += static_cast<ULONGLONG>(m_nPageWideLines);
    m_nUnmappedChars += static_cast<ULONGLONG>(m_nPageUnmappedChars);
}

// Without a remembered start: the byte after the second form feed found
// going back from the end of the page held, or the start of the text.
LONG CCartaView::FindBackwardStart()
{
    const LONG nEnd = m_nPagePos;
    LONG nFrom = 0;
    LONG nCount = nEnd - 1;
    if (nEnd > PAGE_WINDOW) {
        nFrom = nEnd - PAGE_WINDOW;
        nCount = PAGE_WINDOW - 1;
    }
    if (nCount < 1)
        return 0;
    LONG nRead = 0;
    const BYTE* search = m_textCache.Get(m_fileText, nFrom, nCount, TRUE, nRead);
    int nFormFeeds = 0;
    for (LONG k = nRead - 1; k > 0; --k) {
        if (search[k] == PageCut::FF && ++nFormFeeds == 2)
            return nFrom + k + 1;
    }
    return 0;
}

// A full window that more text follows may end inside a UTF-8 sequence:
// it ends before that sequence, which the next page begins with.
LONG CCartaView::WholeWindow(const BYTE* window, LONG n, LONG nStart) const
{
    if (m_bUtf8Text && n == PAGE_WINDOW && static_cast<LONGLONG>(nStart) + n <= m_nTextLength)
        return static_cast<LONG>(AfxUtf8WholeLength(window, static_cast<size_t>(n)));
    return n;
}

BOOL CCartaView::ReadPage(BOOL bForward)
{
    // A page that ended at a SUB ends the text; a fresh start (page 0) reads again.
    if (bForward && ((m_bTextEnded && m_nPage > 0) || m_nPagePos > m_nTextLength))
        return FALSE;

    m_nLines = 0;

    // The window: the bytes of the file from where the page starts. A fresh
    // start reads the file anew, so a text rewritten between jobs is seen.
    const BYTE* window = nullptr;
    LONG nStart = m_nPagePos;
    LONG n = 0;
    if (bForward) {
        if (m_nPage == 0) {
            m_textCache.Forget();
            m_scanCache.Forget();
            m_pageStarts.clear();
            m_nPlainTextTo = 0;
        }
        window = m_textCache.Get(m_fileText, nStart, PAGE_WINDOW, FALSE, n);
        if (n < 1)
            return FALSE;
    } else {
        // Back to exactly the page before the one held, from where it began.
        const UINT nTarget = m_nPage - 1;
        if (nTarget >= 1 && nTarget <= m_pageStarts.size() && m_pageStarts[nTarget - 1] >= 0)
            nStart = m_pageStarts[nTarget - 1];
        else
            nStart = FindBackwardStart();
        m_nPagePos = nStart;
        window = m_textCache.Get(m_fileText, nStart, PAGE_WINDOW, TRUE, n);
    }
    CheckEncodingBefore(window, n, nStart);
    const BOOL bFullWindow = n == PAGE_WINDOW;
    n = WholeWindow(window, n, nStart);

    // 100 empty lines; emptied in place, so their storage is used again.
    m_lines.SetSize(MAX_LINES);
    for (int k = 0; k < MAX_LINES; ++k)
        m_lines[k].Empty();
    std::fill(std::begin(m_nLayerSep), std::end(m_nLayerSep), -1);

    BOOL bSub = FALSE;
    const LONG i = CutPage<CTypedLayer>(window, n, nStart, bFullWindow, bSub);
    if (!bSub) {
        m_nPagePos = nStart + i;
        m_fileText.Seek(m_nPagePos, CFile::begin);
    } else {
        m_nPagePos = m_nTextLength;
        m_fileText.Seek(std::max<LONG>(m_nTextLength - 1, 0), CFile::begin);
    }
    m_bTextEnded = bSub;

    if (bForward) {
        ++m_nPage;
        // The starts of the pages after it, read in this pass, stay known.
        if (m_nPage >= 1) {
            if (m_pageStarts.size() < m_nPage)
                m_pageStarts.resize(m_nPage, -1);
            m_pageStarts[m_nPage - 1] = nStart;
        }
        NotePage();
        return !bSub && m_nPagePos <= m_nTextLength;
    }
    --m_nPage;
    return TRUE;
}
