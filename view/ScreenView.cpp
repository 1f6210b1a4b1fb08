#include <algorithm>

#include "../platform/drawing/CDC.h"
#include "../platform/framework/CWnd.h"
#include "CartaView.h"

namespace {

// 297 mm in twips.
constexpr int A4_HEIGHT_TWIPS = 29700 * 1440 / 2540;

} // namespace

BOOL CCartaView::PreCreateWindow(CREATESTRUCT& cs)
{
    return CScrollView::PreCreateWindow(cs);
}

void CCartaView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    // An A4 sheet, scrolled a hundredth of it at a time.
    SetScrollSizes(MM_HIMETRIC, CSize(21000, 29700), CSize(21000, 29700), CSize(210, 297));
    ReadJobOptions();
    m_osvi.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    m_bWinNT = FALSE;
    GetVersionExA(&m_osvi);
    if (m_osvi.dwPlatformId == VER_PLATFORM_WIN32_NT)
        m_bWinNT = TRUE;
}

void CCartaView::OnDraw(CDC* pDC)
{
    if (m_bBatch)
        return;
    DrawBackground(pDC);

    pDC->SetMapMode(MM_TWIPS);
    const CCharGrid grid = ComputeCharGrid(pDC);
    CFont font;
    CreateGridFont(font, grid, m_nWeight, FALSE);
    CFont* pOldFont = pDC->SelectObject(&font);
    CheckGridFont(pDC, grid, FALSE);

    // Before the first job has opened the text there is only the bitmap.
    if (m_fileText.IsOpen()) {
        // The view is an A4 sheet: its page holds what fits that height.
        SetPaperFit(std::clamp(A4_HEIGHT_TWIPS / grid.nLineHeight, 1, MAX_LINES), m_nFitColumns);
        m_fileText.Seek(0, CFile::begin);
        m_nPagePos = 0;
        m_nPage = 0;
        ReadPage(TRUE);

        pDC->SetBkMode(TRANSPARENT);
        // One font, the requested cell width as the column step, page 1.
        int y = 0;
        for (int i = 0; i < m_nLines; ++i) {
            int nOrigin = 0;
            const CString& strLine = m_lines[i];
            const int nSeparator = GetLayerSeparator(i);
            for (int c = 0; c < strLine.GetLength(); ++c) {
                const char ch = strLine[c];
                if (c == nSeparator)
                    nOrigin = c + 1;
                else if (ch != ' ')
                    pDC->TextOut((c - nOrigin) * grid.nCellWidth, y, &ch, 1);
            }
            y -= grid.nLineHeight;
        }
    }

    pDC->SelectObject(pOldFont);
    font.DeleteObject();
}
