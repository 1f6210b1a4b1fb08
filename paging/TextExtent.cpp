#include <vector>

#include "../platform/MessageBox.h"
#include "../view/CartaView.h"

namespace {

// Offsets are 32-bit signed: a larger text could not be addressed.
constexpr ULONGLONG MAX_TEXT_LENGTH = 0x7FFFFFFFULL;

} // namespace

BOOL CCartaView::TrimTextTail()
{
    const ULONGLONG nFileLength = m_fileText.GetLength();
    if (nFileLength > MAX_TEXT_LENGTH) {
        // Nothing of it is read: no offset can wrap.
        m_nTextLength = -1;
        AfxMessageBox("file troppo grande (2 GB o più): " + m_strTextPath);
        return FALSE;
    }
    const LONG nLength = static_cast<LONG>(nFileLength);
    if (nLength == 0) {
        m_nTextLength = 0;
        return TRUE;
    }
    const LONG nWindow = nLength < TRIM_WINDOW ? nLength : TRIM_WINDOW;
    const LONG nFrom = nLength - nWindow;
    BYTE window[TRIM_WINDOW];
    m_fileText.Seek(nFrom, CFile::begin);
    const LONG n = static_cast<LONG>(m_fileText.Read(window, static_cast<UINT>(nWindow)));

    // Blanks, CRs, NULs and SUBs at the end are not text, and one form feed
    // among them; the window's first byte is always kept. A read that brings
    // nothing leaves the last byte of the file.
    m_nTextLength = n < 1 ? nLength - 1 : nFrom + n - 1;
    for (LONG k = n - 1; k > 0; --k) {
        const BYTE b = window[k];
        if (b == 0x00 || b == 0x0D || b == 0x1A || b == 0x20) {
            --m_nTextLength;
        } else {
            if (b == 0x0C)
                --m_nTextLength;
            break;
        }
    }
    return TRUE;
}

void CCartaView::ScanLongestLine()
{
    std::vector<BYTE> window(SCAN_WINDOW);
    m_fileText.Seek(0, CFile::begin);
    const LONG n = static_cast<LONG>(m_fileText.Read(window.data(), SCAN_WINDOW));

    int nColumns = 0;
    for (LONG i = 0; i < n && i < m_nTextLength; ++i) {
        const BYTE b = window[static_cast<size_t>(i)];
        if (b == 0x1A)
            break;
        if (b == 0x0C)
            continue;
        if (b == 0x0D || b == 0x0A) {
            if (nColumns > m_nMaxColumns)
                m_nMaxColumns = nColumns;
            nColumns = 0;
        } else {
            ++nColumns;
        }
    }
}
