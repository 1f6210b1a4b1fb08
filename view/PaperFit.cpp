// What fits the sheet: the lines a page holds and the columns a line holds,
// and the notes a job ends with about what did not fit.
#include <algorithm>
#include <string>

#include "../platform/drawing/CDC.h"
#include "../platform/system/Charset.h"
#include "../platform/framework/MessageBox.h"
#include "CartaView.h"

namespace {

constexpr LONGLONG TWIPS_PER_INCH = 1440;

// "1 riga" or "3 righe".
std::string Count(ULONGLONG n, const char* pszOne, const char* pszMany)
{
    return std::to_string(n) + " " + (n == 1 ? pszOne : pszMany);
}

} // namespace

int CCartaView::FitPageLines(CDC* pDC, const CCharGrid& grid) const
{
    const int nHeight = pDC->GetDeviceCaps(VERTRES);
    const int nDpi = pDC->GetDeviceCaps(LOGPIXELSY);
    if (nHeight <= 0 || nDpi <= 0 || grid.nLineHeight <= 0)
        return MAX_LINES;
    const LONGLONG nTwips = nHeight * TWIPS_PER_INCH / nDpi;
    return static_cast<int>(std::clamp<LONGLONG>(nTwips / grid.nLineHeight, 1, MAX_LINES));
}

int CCartaView::FitColumns(CDC* pDC, int nColumnStep) const
{
    const int nWidth = pDC->GetDeviceCaps(HORZRES);
    const int nDpi = pDC->GetDeviceCaps(LOGPIXELSX);
    if (nWidth <= 0 || nDpi <= 0 || nColumnStep <= 0)
        return 0;
    return static_cast<int>(std::min<LONGLONG>(nWidth * TWIPS_PER_INCH / nDpi / nColumnStep, INT32_MAX));
}

BOOL CCartaView::SetPaperFit(int nLines, int nColumns)
{
    if (nLines == m_nPageLines && nColumns == m_nFitColumns)
        return FALSE;
    m_nPageLines = nLines;
    m_nFitColumns = nColumns;
    // Pages read with the old limits end elsewhere now.
    m_pageStarts.clear();
    m_nPagePos = 0;
    m_nPage = 0;
    if (m_fileText.IsOpen())
        m_fileText.Seek(0, CFile::begin);
    ResetJobNotes();
    return TRUE;
}

// A new count starts with nothing said: a window's pane is cleared.
void CCartaView::ResetJobNotes()
{
    const BOOL bNoted = m_nWideLines > 0 || m_nUnmappedChars > 0;
    m_nNotedPages = 0;
    m_nWideLines = 0;
    m_nUnmappedChars = 0;
    if (bNoted)
        AfxShowJobNote("");
}

// One line for each thing that did not fit: lines wider than the sheet,
// characters the face's code page lacks.
CString CCartaView::JobNotesText() const
{
    std::string strText;
    if (m_nWideLines > 0)
        strText = "righe più larghe del foglio: " + Count(m_nWideLines, "riga", "righe") + " oltre la colonna " +
                  std::to_string(m_nFitColumns);
    if (m_nUnmappedChars > 0) {
        if (!strText.empty())
            strText += "\n";
        strText += "caratteri non previsti dalla code page " + std::to_string(AfxCharsetCodePage(GetTextCharSet())) +
                   " del font: " + Count(m_nUnmappedChars, "carattere stampato", "caratteri stampati") + " come ?";
    }
    return strText.c_str();
}

void CCartaView::ShowJobNotes()
{
    const CString strText = JobNotesText();
    m_nNotedPages = 0;
    m_nWideLines = 0;
    m_nUnmappedChars = 0;
    if (!strText.IsEmpty())
        AfxShowJobNote(strText);
}
