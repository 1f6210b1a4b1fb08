/*
 * Works out the character cell and line height in twips, creates fonts to that size and compares
 * the width obtained with the one asked for. The painter first calls ComputeCharGrid, then
 * CreateGridFont, and must select the font into the DC before CheckGridFont, which measures
 * whatever is selected there. Two global flags, one for the painter and one for standard error,
 * keep warnings from repeating.
 */
#include "CharGrid.h"

#include <string>

#include "../platform/drawing/CDC.h"
#include "../platform/framework/CFrameWnd.h"
#include "../platform/system/Charset.h"
#include "../platform/framework/MessageBox.h"
#include "CartaView.h"

BOOL g_bFontWarningShown = FALSE;
BOOL g_bFontWarningWritten = FALSE;

namespace {

// Columns laid out when automatic pitch has no measured line to go by.
constexpr int DEFAULT_COLUMNS = 80;

} // namespace

int FontDeviation(int nRequested, int nObtained)
{
    if (nObtained == nRequested)
        return 0;
    // Division truncates toward zero: 152 for 144 gives 5, which the painter accepts, and 153
    // gives 6, which it reports; 143 gives 0, so even the screen stays silent. The requested width
    // must not be zero, which ComputeCharGrid ensures.
    return (nObtained - nRequested) * 100 / nRequested;
}

BOOL PainterWarnsAbout(int nDeviation)
{
    return nDeviation > 5 && !g_bFontWarningShown;
}

BOOL ScreenWarnsAbout(int nDeviation)
{
    return nDeviation != 0;
}

CCharGrid CCartaView::ComputeCharGrid(CDC* pDC) const
{
    CCharGrid grid{};
    if (m_nPitch > 0) {
        grid.nCellWidth = 1440 / m_nPitch;
        grid.nLineHeight = 240;
    } else if (m_nCpi > 0) {
        grid.nCellWidth = 1440 / m_nCpi;
        // No lines per inch given: 6, as a plain pitch has.
        grid.nLineHeight = m_nLpi > 0 ? 1440 / m_nLpi : 240;
    } else {
        const int nColumns = m_nMaxColumns > 0 ? m_nMaxColumns : DEFAULT_COLUMNS;
        // Millimetres become hundredths, are shared among the columns and turned into twips (about
        // 0.567 each): 210 mm over 80 columns gives 262, then 148.
        grid.nCellWidth = pDC->GetDeviceCaps(HORZSIZE) * 100 / nColumns * 5667 / 10000;
        grid.nLineHeight = GetJobOrientation() == 1 ? 240 : 180;
    }
    // Narrows the cell by 5 percent, truncated: 144 loses 7 and becomes 137, while widths below 20
    // stay as they are.
    if (m_bWinNT)
        grid.nCellWidth = grid.nCellWidth + (grid.nCellWidth * -5) / 100;
    if (grid.nLineHeight < 1)
        grid.nLineHeight = 1;
    // A very large pitch or column count divides down to 0, and FontDeviation divides by this
    // width.
    if (grid.nCellWidth < 1)
        grid.nCellWidth = 1;
    grid.nCharSet = GetTextCharSet();
    return grid;
}

BYTE CCartaView::GetTextCharSet() const
{
    BYTE nCharSet = DEFAULT_CHARSET;
    if (m_bOemCharset)
        nCharSet = OEM_CHARSET;
    // Tested last, so ANSI wins when both flags are set.
    if (m_bAnsiCharset)
        nCharSet = ANSI_CHARSET;
    return nCharSet;
}

void CCartaView::CreateGridFont(CFont& font, const CCharGrid& grid, int nWeight, BOOL bUnderline) const
{
    font.CreateFont(grid.nLineHeight, grid.nCellWidth, 0, 0, nWeight, m_bItalic, bUnderline ? 1 : 0, 0,
                    grid.nCharSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, m_szFaceName);
}

TEXTMETRICA CCartaView::CheckGridFont(CDC* pDC, const CCharGrid& grid, BOOL bPrinting) const
{
    TEXTMETRICA tm{};
    GetTextMetricsA(pDC->m_hAttribDC, &tm);
    char szFace[256] = "";
    GetTextFaceA(pDC->m_hAttribDC, sizeof szFace, szFace);
    const int nDeviation = FontDeviation(grid.nCellWidth, tm.tmAveCharWidth);
    if (bPrinting ? PainterWarnsAbout(nDeviation) : ScreenWarnsAbout(nDeviation)) {
        ShowFontWarning(grid.nCellWidth, m_szFaceName, tm.tmAveCharWidth, szFace);
        // Set only after a painter's warning, so a warning from the screen does not use up the
        // painter's single one.
        if (bPrinting)
            g_bFontWarningShown = TRUE;
    }
    return tm;
}

void CCartaView::ShowFontWarning(int nRequested, LPCSTR lpszFace, int nObtained, LPCSTR lpszObtainedFace) const
{
    const CString strLine1 = CString("Chiesto: ") + std::to_string(nRequested).c_str() + " " + lpszFace;
    const CString strLine2 = CString("ottenuto:") + std::to_string(nObtained).c_str() + " " + lpszObtainedFace;

    // Nobody sees a hidden or missing window: a batch run says it on
    // standard error, once.
    CWnd* pWnd = AfxGetMainWnd();
    if (!pWnd || !pWnd->IsWindowVisible()) {
        if (!g_bFontWarningWritten) {
            AfxWriteWarning(strLine1);
            AfxWriteWarning(strLine2);
            g_bFontWarningWritten = TRUE;
        }
        return;
    }
    // The window paints over whatever is drawn on it from outside: its
    // status bar keeps the warning where the user sees it.
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(pWnd))
        pFrame->SetStatusWarning(strLine1 + "   " + strLine2);
}
