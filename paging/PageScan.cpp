// Passing over pages without building their lines: where each one starts
// and what it adds to the job's notes, as reading it would tell.
#include <algorithm>

#include "PageCut.h"

// A line as the scan finishes it: counted, and noted when it is wider than
// the sheet. A column of the merged line prints when either layer has
// something in it, so its width is the wider layer's.
void CCartaView::FinishLine(CLayerExtent& base, CLayerExtent& over, CLayerExtent& layer)
{
    if (!layer.IsEmpty())
        CloseLayer(base, over, layer);
    ++m_nLines;
    if (m_nFitColumns > 0 && std::max(base.GetPrintedWidth(), over.GetPrintedWidth()) > m_nFitColumns)
        ++m_nPageWideLines;
}

BOOL CCartaView::SkipPages(UINT nPage)
{
    BOOL bSkipped = FALSE;
    while (m_nPage < nPage && !(m_bTextEnded && m_nPage > 0) && m_nPagePos <= m_nTextLength) {
        if (m_nPage == 0) {
            m_textCache.Forget();
            m_scanCache.Forget();
            m_pageStarts.clear();
            m_nPlainTextTo = 0;
        }
        const LONG nStart = m_nPagePos;
        LONG n = 0;
        const BYTE* window = m_scanCache.Get(m_fileText, nStart, PAGE_WINDOW, FALSE, n);
        if (n < 1)
            break;
        CheckEncodingBefore(window, n, nStart);
        const BOOL bFullWindow = n == PAGE_WINDOW;
        n = WholeWindow(window, n, nStart);
        BOOL bSub = FALSE;
        const LONG nEnd = nStart + CutPage<CLayerExtent>(window, n, nStart, bFullWindow, bSub);
        // The last page is left to the reader, which builds its lines.
        if (bSub || nEnd > m_nTextLength)
            break;
        m_nPagePos = nEnd;
        m_bTextEnded = FALSE;
        ++m_nPage;
        if (m_pageStarts.size() < m_nPage)
            m_pageStarts.resize(m_nPage, -1);
        m_pageStarts[m_nPage - 1] = nStart;
        NotePage();
        bSkipped = TRUE;
    }
    if (bSkipped)
        m_fileText.Seek(m_nPagePos, CFile::begin);
    return bSkipped;
}
