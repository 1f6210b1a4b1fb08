#include <algorithm>
#include <climits>
#include <vector>

#include "../platform/framework/MessageBox.h"
#include "../platform/system/Utf8.h"
#include "ColumnScan.h"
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

// The whole text, once, as it prints: a line anywhere in it may be the
// widest, and the page is fitted to that one. The text's encoding is
// checked in the same pass when it is not known yet.
void CCartaView::ScanLongestLine()
{
    std::vector<BYTE> block(SCAN_READ);
    CColumnScan scan;
    CUtf8Check check;
    const BOOL bChecking = !m_bEncodingChecked;
    BOOL bWhole = TRUE;
    m_fileText.Seek(0, CFile::begin);
    for (LONGLONG nLeft = LONGLONG{m_nTextLength} + 1; nLeft > 0;) {
        const UINT nWant = static_cast<UINT>(std::min<LONGLONG>(nLeft, SCAN_READ));
        const UINT nRead = m_fileText.Read(block.data(), nWant);
        if (nRead == 0)
            break;
        if (bChecking)
            check.Feed(block.data(), nRead);
        nLeft -= nRead;
        if (!scan.Feed(block.data(), nRead)) {
            bWhole = nLeft == 0;
            break;
        }
    }
    if (bChecking) {
        if (bWhole) {
            m_bUtf8Text = check.IsUtf8();
            m_bEncodingChecked = TRUE;
        } else if (scan.GetWidestLine(TRUE) != scan.GetWidestLine(FALSE)) {
            // Ended at a SUB: the rest of the text decides how it reads.
            ScanTextEncoding();
        }
    }
    const LONGLONG nWidest = scan.GetWidestLine(m_bEncodingChecked && m_bUtf8Text);
    const int nColumns = static_cast<int>(std::min<LONGLONG>(nWidest, INT_MAX));
    if (nColumns > m_nMaxColumns)
        m_nMaxColumns = nColumns;
}

void CCartaView::ScanTextEncoding()
{
    // The whole text, once, in blocks: a check of bytes that costs about as
    // much as reading them.
    constexpr UINT BLOCK = 1 << 16;
    std::vector<BYTE> block(BLOCK);
    CUtf8Check check;
    m_fileText.Seek(0, CFile::begin);
    for (LONGLONG nLeft = LONGLONG{m_nTextLength} + 1; nLeft > 0 && !check.IsBroken();) {
        const UINT nWant = static_cast<UINT>(std::min<LONGLONG>(nLeft, BLOCK));
        const UINT nRead = m_fileText.Read(block.data(), nWant);
        if (nRead == 0)
            break;
        check.Feed(block.data(), nRead);
        nLeft -= nRead;
    }
    m_bUtf8Text = check.IsUtf8();
    m_bEncodingChecked = TRUE;
}

// A text of bytes below 128 reads the same either way: a long plain report
// is never read through for the check, and one that is UTF-8 is checked
// before its first such byte is read.
void CCartaView::DeferTextEncoding()
{
    m_bUtf8Text = FALSE;
    m_bEncodingChecked = FALSE;
    m_nPlainTextTo = 0;
}

void CCartaView::CheckEncodingBefore(const BYTE* p, LONG n, LONG nStart)
{
    if (m_bEncodingChecked)
        return;
    // Only what lies past the bytes already found plain is looked at.
    const BOOL bFollows = nStart <= m_nPlainTextTo;
    // In blocks with no early way out, which the compiler reads many bytes at once.
    constexpr LONG BLOCK = 256;
    for (LONG k = bFollows ? std::min(m_nPlainTextTo - nStart, n) : 0; k < n; k += BLOCK) {
        const LONG nEnd = std::min(n, k + BLOCK);
        BYTE bAll = 0;
        for (LONG j = k; j < nEnd; ++j)
            bAll |= p[j];
        if (bAll >= 0x80) {
            ScanTextEncoding();
            return;
        }
    }
    if (bFollows)
        m_nPlainTextTo = std::max(m_nPlainTextTo, nStart + n);
}
