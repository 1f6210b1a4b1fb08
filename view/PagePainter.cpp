#include "../platform/CDC.h"
#include "../platform/CPrintInfo.h"
#include "CartaView.h"
#include "CharGrid.h"

namespace {

constexpr char BLANK = ' ';
constexpr char UNDERSCORE = '_';

} // namespace

void CCartaView::DrawBackground(CDC* pDC)
{
    pDC->SetMapMode(MM_HIMETRIC);
    m_dib.SelectAndRealize(pDC, FALSE);

    CSize size = m_dib.GetPixelSize();
    // A top-down picture reports a negative height; it is as tall as any other.
    if (size.cy < 0)
        size.cy = -size.cy;
    const CSize resolution = m_dib.GetPelsPerMeter();
    // Whole millimetres first, then hundredths; one pixel is 1 mm when the
    // resolution is not recorded.
    if (resolution.cx != 0)
        size.cx = size.cx * 1000 / resolution.cx;
    if (resolution.cy != 0)
        size.cy = size.cy * 1000 / resolution.cy;
    CSize extent(size.cx * 100, -(size.cy * 100));
    if (m_nBmpCx > 0 && m_nBmpCy > 0)
        extent = CSize(m_nBmpCx * 10, -(m_nBmpCy * 10));
    m_dib.DrawStretched(pDC, CPoint(m_nBmpX * 10, -(m_nBmpY * 10)), extent);
}

void CCartaView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    DrawBackground(pDC);

    // Text setup, for every page, before it is known whether the page exists.
    pDC->SetMapMode(MM_TWIPS);
    const CCharGrid grid = ComputeCharGrid(pDC);
    CFont fontNormal, fontUnderline, fontBold;
    CreateGridFont(fontNormal, grid, m_nWeight, FALSE);
    CreateGridFont(fontUnderline, grid, m_nWeight, TRUE);
    CreateGridFont(fontBold, grid, FW_BOLD, FALSE);
    CFont* pOldFont = pDC->SelectObject(&fontNormal);

    TEXTMETRICA tm{};
    GetTextMetricsA(pDC->m_hAttribDC, &tm);
    char szFace[256] = "";
    GetTextFaceA(pDC->m_hAttribDC, sizeof szFace, szFace);
    if (PainterWarnsAbout(FontDeviation(grid.nCellWidth, tm.tmAveCharWidth))) {
        const int nBottom = GetMainClientBottom();
        ShowFontWarning(grid.nCellWidth, m_szFaceName, tm.tmAveCharWidth, szFace, nBottom / 2, nBottom / 2 + 20);
        g_bFontWarningShown = TRUE;
    }

    // Bring the reader to the page asked for, from wherever it stands.
    const UINT nPage = pInfo->m_nCurPage;
    BOOL bMore = TRUE;
    if (nPage < m_nPage) {
        while (m_nPage != nPage)
            ReadPage(FALSE);
    } else {
        while (bMore && nPage > m_nPage)
            bMore = ReadPage(TRUE);
    }

    if (nPage > m_nPage) {
        // The text ended before this page: the bitmap alone, and the job ends.
        pInfo->m_bContinuePrinting = FALSE;
    } else {
        pInfo->m_bContinuePrinting = bMore && nPage < m_nToPage;

        pDC->SetBkMode(TRANSPARENT);
        GetTextMetricsA(pDC->m_hAttribDC, &tm);
        const int nStep = tm.tmAveCharWidth;
        int y = 0;
        for (int i = 0; i < m_nLines; ++i) {
            CFont* pLayerFont = &fontNormal;
            pDC->SelectObject(pLayerFont);
            int nOrigin = 0;
            const CString& strLine = m_lines[i];
            const int nSeparator = GetLayerSeparator(i);
            for (int c = 0; c < strLine.GetLength(); ++c) {
                const char ch = strLine[c];
                if (c == nSeparator) {
                    pLayerFont = &fontBold;
                    pDC->SelectObject(pLayerFont);
                    nOrigin = c + 1;
                } else if (ch == UNDERSCORE) {
                    pDC->SelectObject(&fontUnderline);
                    pDC->TextOut((c - nOrigin) * nStep, y, "_", 1);
                    pDC->SelectObject(pLayerFont);
                } else if (ch != BLANK) {
                    pDC->TextOut((c - nOrigin) * nStep, y, &ch, 1);
                }
            }
            y -= grid.nLineHeight;
        }
    }

    pDC->SelectObject(pOldFont);
    fontNormal.DeleteObject();
    fontUnderline.DeleteObject();
    fontBold.DeleteObject();
}
