#include <algorithm>
#include <cstdint>

#include "../platform/drawing/CDC.h"
#include "../platform/framework/CPrintInfo.h"
#include "../platform/framework/MessageBox.h"
#include "../platform/system/QuitRequest.h"
#include "CartaView.h"
#include "CharGrid.h"

namespace {

constexpr char BLANK = ' ';
constexpr char UNDERSCORE = '_';

// Sizes from the file and the command line, scaled, can leave 32 bits: they
// are computed in 64 bits and held to the 32-bit range of the drawing calls.
LONG Clamp32(LONGLONG n)
{
    return static_cast<LONG>(std::clamp<LONGLONG>(n, INT32_MIN, INT32_MAX));
}

} // namespace

void CCartaView::DrawBackground(CDC* pDC)
{
    pDC->SetMapMode(MM_HIMETRIC);
    m_dib.SelectAndRealize(pDC, FALSE);

    const CSize pixels = m_dib.GetPixelSize();
    LONGLONG cx = pixels.cx;
    // A top-down picture reports a negative height; it is as tall as any other.
    LONGLONG cy = pixels.cy < 0 ? -LONGLONG{pixels.cy} : LONGLONG{pixels.cy};
    const CSize resolution = m_dib.GetPelsPerMeter();
    // Whole millimetres first, then hundredths; one pixel is 1 mm when the
    // resolution is not recorded.
    if (resolution.cx != 0)
        cx = cx * 1000 / resolution.cx;
    if (resolution.cy != 0)
        cy = cy * 1000 / resolution.cy;
    CSize extent(Clamp32(cx * 100), Clamp32(-(cy * 100)));
    if (m_nBmpCx > 0 && m_nBmpCy > 0)
        extent = CSize(Clamp32(LONGLONG{m_nBmpCx} * 10), Clamp32(-(LONGLONG{m_nBmpCy} * 10)));
    m_dib.DrawStretched(pDC, CPoint(Clamp32(LONGLONG{m_nBmpX} * 10), Clamp32(-(LONGLONG{m_nBmpY} * 10))), extent);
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
    TEXTMETRICA tm = CheckGridFont(pDC, grid, TRUE);

    // The DC painted may be another sheet than the one prepared (the
    // preview's printer after Print Setup): pages follow the sheet painted.
    SetPaperFit(FitPageLines(pDC, grid), FitColumns(pDC, tm.tmAveCharWidth));

    // Bring the reader to the page asked for, from wherever it stands.
    const UINT nPage = pInfo->m_nCurPage;
    const BOOL bMore = GoToPage(nPage);

    // A text cut short while it prints (truncated, rewritten) no longer holds
    // the job that began: the job is abandoned, never ended early as if whole.
    if (!pInfo->m_bPreview && m_fileText.IsOpen() &&
        static_cast<LONGLONG>(m_fileText.GetLength()) <= LONGLONG{m_nTextLength}) {
        AfxMessageBox("file accorciato durante la stampa: " + m_strTextPath);
        PostQuitMessage(QUIT_FAILURE);
        pInfo->m_bContinuePrinting = FALSE;
    } else if (nPage > m_nPage) {
        // The text ended before this page: the bitmap alone, and the job ends.
        pInfo->m_bContinuePrinting = FALSE;
    } else {
        pInfo->m_bContinuePrinting = bMore && (m_nToPage == CPrintInfo::OPEN_END || nPage < m_nToPage);
        // The preview ends when its window closes: what did not fit is said
        // while the pages are looked at.
        if (pInfo->m_bPreview)
            if (const CString strNotes = JobNotesText(); !strNotes.IsEmpty())
                AfxShowJobNote(strNotes);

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
            const int nLength = strLine.GetLength();
            for (int c = 0; c < nLength;) {
                const char ch = strLine[c];
                if (c == nSeparator) {
                    pLayerFont = &fontBold;
                    pDC->SelectObject(pLayerFont);
                    nOrigin = c + 1;
                    ++c;
                } else if (ch == UNDERSCORE) {
                    pDC->SelectObject(&fontUnderline);
                    pDC->TextOut((c - nOrigin) * nStep, y, "_", 1);
                    pDC->SelectObject(pLayerFont);
                    ++c;
                } else if (ch == BLANK) {
                    ++c;
                } else {
                    // The characters up to the next underscore, layer or last
                    // blank in one call, the blanks between words with them: the
                    // font's advance is the grid's step, and a blank draws nothing.
                    int nEnd = c + 1;
                    for (int nNext = nEnd; nNext < nLength && nNext != nSeparator && strLine[nNext] != UNDERSCORE;
                         ++nNext)
                        if (strLine[nNext] != BLANK)
                            nEnd = nNext + 1;
                    pDC->TextOut((c - nOrigin) * nStep, y, static_cast<LPCSTR>(strLine) + c, nEnd - c);
                    c = nEnd;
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
