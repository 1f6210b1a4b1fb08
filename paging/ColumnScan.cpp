#include "ColumnScan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "TypedLayer.h"

namespace {

constexpr BYTE BS = 0x08;
constexpr BYTE TAB = 0x09;
constexpr BYTE LF = 0x0A;
constexpr BYTE FF = 0x0C;
constexpr BYTE CR = 0x0D;
constexpr BYTE SUB = 0x1A;

constexpr std::uint64_t ONES = 0x0101010101010101ULL;
constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;

constexpr LONGLONG NextStop(LONGLONG nColumn)
{
    return (nColumn / CTypedLayer::TAB_STOP + 1) * CTypedLayer::TAB_STOP;
}

} // namespace

BOOL CColumnScan::Control(BYTE b)
{
    switch (b) {
    case CR:
    case LF:
    case FF:
        m_bytes.Reach();
        m_chars.Reach();
        m_bytes.nColumn = m_chars.nColumn = 0;
        return TRUE;
    case TAB:
        m_bytes.nColumn = NextStop(m_bytes.nColumn);
        m_chars.nColumn = NextStop(m_chars.nColumn);
        return TRUE;
    case BS:
        m_bytes.Reach();
        m_chars.Reach();
        if (m_bytes.nColumn > 0)
            --m_bytes.nColumn;
        if (m_chars.nColumn > 0)
            --m_chars.nColumn;
        return TRUE;
    case SUB:
        m_bEnded = TRUE;
        return TRUE;
    default:
        return FALSE;
    }
}

void CColumnScan::Byte(BYTE b)
{
    if (b < 0x20 && Control(b))
        return;
    ++m_bytes.nColumn;
    // A byte that continues a UTF-8 sequence adds no character.
    if ((b & 0xC0) != 0x80)
        ++m_chars.nColumn;
}

BOOL CColumnScan::Feed(const BYTE* p, size_t n)
{
    size_t i = 0;
    // The text's first three bytes one by one: a byte order mark there is
    // no character.
    for (; i < n && m_nFed < 3 && !m_bEnded; ++i, ++m_nFed) {
        m_head[m_nFed] = p[i];
        Byte(p[i]);
        if (m_nFed == 2 && std::memcmp(m_head, "\xEF\xBB\xBF", 3) == 0)
            --m_chars.nColumn;
    }
    const size_t nHead = i;
    while (i < n && !m_bEnded) {
        // Eight bytes at a time while none is below 0x20, where the controls are.
        LONGLONG nBytes = 0, nContinuations = 0;
        while (n - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            if (((word - 0x20 * ONES) & ~word & HIGHS) != 0)
                break;
            nContinuations += std::popcount(word & ~(word << 1) & HIGHS);
            nBytes += 8;
            i += 8;
        }
        m_bytes.nColumn += nBytes;
        m_chars.nColumn += nBytes - nContinuations;
        // Then byte by byte past the word that held one.
        for (const size_t nEnd = i + 8 < n ? i + 8 : n; i < nEnd && !m_bEnded; ++i)
            Byte(p[i]);
    }
    m_nFed += static_cast<LONGLONG>(i - nHead);
    return !m_bEnded;
}

LONGLONG CColumnScan::GetWidestLine(BOOL bUtf8) const
{
    const CTyping& typing = bUtf8 ? m_chars : m_bytes;
    return typing.nColumn > typing.nWidest ? typing.nColumn : typing.nWidest;
}
