#include <algorithm>

#include "../platform/system/Charset.h"
#include "../platform/system/Utf8.h"
#include "../view/CartaView.h"

namespace {

constexpr BYTE CR = 0x0D;
constexpr BYTE LF = 0x0A;
constexpr BYTE FF = 0x0C;
constexpr BYTE SUB = 0x1A;

constexpr char BLANK = ' ';
constexpr char UNMAPPED = '?';
constexpr char32_t BYTE_ORDER_MARK = 0xFEFF;

bool IsControl(BYTE b)
{
    return b == CR || b == LF || b == FF || b == SUB;
}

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

// A CR closes the layer typed since the line began or since the previous CR:
// it becomes the base if the line has none yet, else the overstrike layer.
void CCartaView::CloseLayer(CString& strBase, CString& strOver, CString& strLayer)
{
    if (strBase.IsEmpty())
        strBase = strLayer;
    else
        strOver = strLayer;
    strLayer.Empty();
}

// Characters typed into the layer, one cell each. A NUL (a COBOL field's
// low-values) is a cell that prints nothing, as a blank. A UTF-8 text gives
// its characters in the face's code page, '?' for one it lacks; its byte
// order mark, at the start of the text, takes no cell.
void CCartaView::AppendToLayer(CString& strLayer, const BYTE* pText, LONG nCount, LONG nOffset)
{
    const BYTE nCharSet = m_bUtf8Text ? GetTextCharSet() : DEFAULT_CHARSET;
    for (LONG k = 0; k < nCount;) {
        // A run of bytes that stand for themselves goes in at once.
        LONG nRun = k;
        while (nRun < nCount && pText[nRun] != 0 && (!m_bUtf8Text || pText[nRun] < 0x80))
            ++nRun;
        strLayer.Append(reinterpret_cast<LPCSTR>(pText + k), static_cast<int>(nRun - k));
        k = nRun;
        if (k == nCount)
            break;
        if (pText[k] == 0) {
            strLayer += BLANK;
            ++k;
            continue;
        }
        char32_t ch = 0;
        const int nLength = AfxDecodeUtf8(pText + k, static_cast<size_t>(nCount - k), ch);
        if (ch != BYTE_ORDER_MARK || nOffset + k != 0) {
            const BYTE b = EncodeCharsetChar(nCharSet, ch);
            if (b == 0)
                ++m_nPageUnmappedChars;
            strLayer += b == 0 ? UNMAPPED : static_cast<char>(b);
        }
        k += nLength;
    }
}

// Stores the line in progress. Text typed since the last CR is closed as a
// layer first, so that a line without CR (LF-only files, text before a form
// feed) is not lost.
void CCartaView::FinishLine(CString& strBase, CString& strOver, CString& strLayer)
{
    if (!strLayer.IsEmpty())
        CloseLayer(strBase, strOver, strLayer);
    const BOOL bLayered = !strOver.IsEmpty();
    MergeOverstrike(strBase, strOver);
    m_lines.SetAt(m_nLines, strBase);
    const int nSep = bLayered ? (strBase.GetLength() - 1) / 2 : -1;
    m_nLayerSep[m_nLines] = nSep;
    ++m_nLines;

    if (m_nFitColumns > 0) {
        const int nWidth = bLayered ? std::max(PrintedWidth(strBase, 0, nSep),
                                               PrintedWidth(strBase, nSep + 1, strBase.GetLength()))
                                    : PrintedWidth(strBase, 0, strBase.GetLength());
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
        if (search[k] == FF && ++nFormFeeds == 2)
            return nFrom + k + 1;
    }
    return 0;
}

BOOL CCartaView::ReadPage(BOOL bForward)
{
    // A page that ended at a SUB ends the text; a fresh start (page 0) reads again.
    if (bForward && ((m_bTextEnded && m_nPage > 0) || m_nPagePos > m_nTextLength))
        return FALSE;

    CString strBase, strOver, strLayer;
    m_nLines = 0;
    m_nPageWideLines = 0;
    m_nPageUnmappedChars = 0;

    // The window: the bytes of the file from where the page starts. A fresh
    // start reads the file anew, so a text rewritten between jobs is seen.
    const BYTE* window = nullptr;
    LONG nStart = m_nPagePos;
    LONG n = 0;
    if (bForward) {
        if (m_nPage == 0) {
            m_textCache.Forget();
            m_pageStarts.clear();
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
    // A full window that more text follows may end inside a UTF-8 sequence:
    // it ends before that sequence, which the next page begins with.
    const BOOL bFullWindow = n == PAGE_WINDOW;
    if (m_bUtf8Text && bFullWindow && static_cast<LONGLONG>(nStart) + n <= m_nTextLength)
        n = static_cast<LONG>(AfxUtf8WholeLength(window, static_cast<size_t>(n)));

    // 100 empty lines; emptied in place, so their storage is used again.
    m_lines.SetSize(MAX_LINES);
    for (int k = 0; k < MAX_LINES; ++k)
        m_lines[k].Empty();
    std::fill(std::begin(m_nLayerSep), std::end(m_nLayerSep), -1);

    BOOL bSub = FALSE;
    LONG i = 0;
    LONG nLineStart = 0; // window position where the line in progress began
    // A page ends where the sheet does: after the lines that fit it.
    const int nPageLines = std::clamp(m_nPageLines, 1, MAX_LINES);
    while (m_nLines < nPageLines) {
        const BOOL bTextEnd = static_cast<LONGLONG>(nStart) + i > m_nTextLength;
        if (i == n || bTextEnd) {
            // A full window that cuts a line while more text follows: the page
            // ends after its last whole line and the next one starts with the
            // cut line. A single line longer than the window is still cut.
            const BOOL bCut = !bTextEnd && bFullWindow && m_nLines > 0 && nLineStart < i;
            if (bCut)
                i = nLineStart;
            else
                FinishLine(strBase, strOver, strLayer);
            break;
        }
        const BYTE b = window[i++];
        if (b == SUB) {
            FinishLine(strBase, strOver, strLayer);
            m_nPagePos = m_nTextLength;
            bSub = TRUE;
            break;
        }
        if (b == LF) {
            FinishLine(strBase, strOver, strLayer);
            strBase.Empty();
            strOver.Empty();
            strLayer.Empty();
            nLineStart = i;
        } else if (b == FF) {
            if (i == 1) {
                nLineStart = i;
                continue;
            }
            if (!strLayer.IsEmpty())
                CloseLayer(strBase, strOver, strLayer);
            if (!strBase.IsEmpty())
                FinishLine(strBase, strOver, strLayer);
            break;
        } else if (b == CR) {
            CloseLayer(strBase, strOver, strLayer);
        } else {
            // The ordinary bytes that follow go into the layer at once, up to
            // the next control byte, the window's end or the text's end.
            LONG j = i;
            const LONG nStop = std::min<LONG>(n, m_nTextLength - nStart + 1);
            while (j < nStop && !IsControl(window[j]))
                ++j;
            AppendToLayer(strLayer, window + i - 1, j - i + 1, nStart + i - 1);
            i = j;
        }
    }

    if (!bSub) {
        m_nPagePos = nStart + i;
        m_fileText.Seek(m_nPagePos, CFile::begin);
    } else {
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
