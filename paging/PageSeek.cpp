#include <algorithm>

#include "../view/CartaView.h"

// The pages read forward since the reader last started afresh whose starts
// lie one after another from page 1: nPage of them or fewer.
UINT CCartaView::KnownPagesUpTo(UINT nPage) const
{
    UINT nKnown = 0;
    const UINT nHeld = static_cast<UINT>(std::min<size_t>(m_pageStarts.size(), nPage));
    while (nKnown < nHeld && m_pageStarts[nKnown] >= 0)
        ++nKnown;
    return nKnown;
}

// A page whose start is remembered is read from there at once; the pages
// between are what stepping through them would leave: each page is read
// from the same start, and those skipped forward have had their notes.
BOOL CCartaView::GoToPage(UINT nPage)
{
    if (nPage < m_nPage) {
        if (nPage >= 1 && KnownPagesUpTo(nPage) == nPage)
            m_nPage = nPage + 1;
        while (m_nPage != nPage)
            ReadPage(FALSE);
        return TRUE;
    }
    // Forward: from the furthest page known and noted, never from a start
    // left by an earlier pass (page 0 reads the text afresh).
    if (m_nPage >= 1 && nPage > m_nPage + 1) {
        const UINT nFrom = std::min(KnownPagesUpTo(nPage), m_nNotedPages + 1);
        if (nFrom > m_nPage + 1) {
            m_nPage = nFrom - 1;
            m_nPagePos = m_pageStarts[nFrom - 1];
            m_bTextEnded = FALSE;
        }
    }
    // The pages before it are passed over without building their lines.
    const BOOL bSkipped = nPage > m_nPage + 1 && SkipPages(nPage - 1);
    const UINT nSkippedTo = m_nPage;
    BOOL bMore = TRUE;
    while (bMore && nPage > m_nPage)
        bMore = ReadPage(TRUE);
    // A read that found nothing more (a text cut short meanwhile) leaves the
    // last page passed over held without its lines: it is read again.
    if (bSkipped && m_nPage == nSkippedTo) {
        m_nPage = nSkippedTo - 1;
        m_nPagePos = m_pageStarts[m_nPage];
        ReadPage(TRUE);
        bMore = FALSE;
    }
    return bMore;
}
