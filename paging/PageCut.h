// How a page is cut out of its window: one walk through the bytes for the
// page reader, whose layers keep their cells, and for the page scan, whose
// layers only measure themselves. Both end their pages at the same bytes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "../platform/system/Charset.h"
#include "../platform/system/Utf8.h"
#include "../view/CartaView.h"
#include "TextBytes.h"

namespace PageCut {

using namespace TextBytes;

constexpr char BLANK = ' ';
constexpr char UNMAPPED = '?';
constexpr char32_t BYTE_ORDER_MARK = 0xFEFF;

// The first of the bytes j to nStop - 1 that is a control, or nStop. Eight
// bytes at a time: the controls are all below 0x20, which the words of
// ordinary text lack.
inline LONG NextControl(const BYTE* p, LONG j, LONG nStop)
{
    while (nStop - j >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p + j, sizeof word);
        // The lowest byte flagged is the first below 0x20 (a little-endian load).
        const std::uint64_t low = (word - 0x20 * ONES) & ~word & HIGHS;
        if (low == 0) {
            j += 8;
            continue;
        }
        j += static_cast<LONG>(std::countr_zero(low) / 8);
        if (IsControl(p[j]))
            return j;
        ++j;
    }
    while (j < nStop && !IsControl(p[j]))
        ++j;
    return j;
}

// The end of the bytes from k on that stand for themselves: up to the
// first NUL, or in a UTF-8 text the first byte of 128 or more.
inline LONG PlainRunEnd(const BYTE* p, LONG k, LONG nCount, BOOL bUtf8)
{
    const std::uint64_t high = bUtf8 ? HIGHS : 0;
    while (nCount - k >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p + k, sizeof word);
        const std::uint64_t stop = ((word - ONES) & ~word & HIGHS) | (word & high);
        if (stop != 0)
            return k + static_cast<LONG>(std::countr_zero(stop) / 8);
        k += 8;
    }
    while (k < nCount && p[k] != 0 && (!bUtf8 || p[k] < 0x80))
        ++k;
    return k;
}

} // namespace PageCut

// A CR closes the layer typed since the line began or since the previous CR:
// it becomes the base if the line has none yet, else the overstrike layer.
template <class Layer>
void CCartaView::CloseLayer(Layer& base, Layer& over, Layer& layer)
{
    // Swapped, not copied: the layer's storage is used again for the next one.
    std::swap(base.IsEmpty() ? base : over, layer);
    layer.Empty();
}

// Characters typed into the layer, one cell each. A NUL (a COBOL field's
// low-values) is a cell that prints nothing, as a blank. A UTF-8 text gives
// its characters in the face's code page, '?' for one it lacks; its byte
// order mark, at the start of the text, takes no cell.
template <class Layer>
inline void CCartaView::AppendToLayer(Layer& layer, const BYTE* pText, LONG nCount, LONG nOffset)
{
    using namespace PageCut;
    // Measured, the bytes of a text that is not UTF-8 are a cell each: no
    // need to look at them all.
    if constexpr (std::is_same_v<Layer, CLayerExtent>) {
        if (!m_bUtf8Text) {
            layer.AppendCells(pText, static_cast<int>(nCount));
            return;
        }
    }
    const BYTE nCharSet = m_bUtf8Text ? GetTextCharSet() : DEFAULT_CHARSET;
    for (LONG k = 0; k < nCount;) {
        // A run of bytes that stand for themselves goes in at once.
        const LONG nRun = PlainRunEnd(pText, k, nCount, m_bUtf8Text);
        layer.Append(reinterpret_cast<LPCSTR>(pText + k), static_cast<int>(nRun - k));
        k = nRun;
        if (k == nCount)
            break;
        if (pText[k] == 0) {
            layer += BLANK;
            ++k;
            continue;
        }
        char32_t ch = 0;
        const int nLength = AfxDecodeUtf8(pText + k, static_cast<size_t>(nCount - k), ch);
        if (ch != BYTE_ORDER_MARK || nOffset + k != 0) {
            const BYTE b = EncodeCharsetChar(nCharSet, ch);
            if (b == 0)
                ++m_nPageUnmappedChars;
            layer += b == 0 ? UNMAPPED : static_cast<char>(b);
        }
        k += nLength;
    }
}

// Cuts the page that starts at text offset nStart out of the n bytes of its
// window (bFullWindow: as many as a window holds), finishing its lines as
// Layer does. Returns the bytes the page takes; bSub tells that it ended at
// a SUB, and with it the text.
template <class Layer>
LONG CCartaView::CutPage(const BYTE* window, LONG n, LONG nStart, BOOL bFullWindow, BOOL& bSub)
{
    using namespace PageCut;
    Layer base, over, layer;
    m_nLines = 0;
    m_nPageWideLines = 0;
    m_nPageUnmappedChars = 0;
    bSub = FALSE;

    LONG i = 0;
    LONG nLineStart = 0; // window position where the line in progress began
    // A page ends where the sheet does: after the lines that fit it.
    const int nPageLines = std::clamp(m_nPageLines, 1, MAX_LINES);
    // Bytes past the end of the text are never part of a page.
    const LONG nStop = static_cast<LONG>(std::min<LONGLONG>(n, LONGLONG{m_nTextLength} - nStart + 1));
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
                FinishLine(base, over, layer);
            break;
        }
        const BYTE b = window[i++];
        if (b == SUB) {
            FinishLine(base, over, layer);
            bSub = TRUE;
            break;
        }
        if (b == LF) {
            FinishLine(base, over, layer);
            base.Empty();
            over.Empty();
            layer.Empty();
            nLineStart = i;
        } else if (b == FF) {
            if (i == 1) {
                nLineStart = i;
                continue;
            }
            if (!layer.IsEmpty())
                CloseLayer(base, over, layer);
            if (!base.IsEmpty())
                FinishLine(base, over, layer);
            break;
        } else if (b == CR) {
            CloseLayer(base, over, layer);
        } else if (b == TAB) {
            layer.Tab();
        } else if (b == BS) {
            layer.Back();
        } else {
            // The ordinary bytes that follow go into the layer at once, up to
            // the next control byte, the window's end or the text's end.
            const LONG j = NextControl(window, i, nStop);
            AppendToLayer(layer, window + i - 1, j - i + 1, nStart + i - 1);
            i = j;
        }
    }
    return i;
}
