#include "ColumnScan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "TextBytes.h"
#include "TypedLayer.h"

namespace {

using namespace TextBytes;

constexpr LONGLONG NextStop(LONGLONG nColumn)
{
    return (nColumn / CTypedLayer::TAB_STOP + 1) * CTypedLayer::TAB_STOP;
}

// How many bytes of a word a mask flags (one bit, the high one, per byte):
// the flags summed by a multiplication, as a processor without a count of
// bits does it fastest.
inline unsigned Flagged(std::uint64_t mask)
{
    return static_cast<unsigned>(((mask >> 7) * ONES) >> 56);
}

// The bytes of a word below the k-th, as bits of a mask that has one per byte.
constexpr std::uint64_t Below(unsigned k)
{
    return k >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * k)) - 1;
}

} // namespace

void CColumnScan::Control(BYTE b)
{
    switch (b) {
    case CR:
    case LF:
    case FF:
        m_bytes.Reach();
        m_chars.Reach();
        m_bytes.nColumn = m_chars.nColumn = 0;
        break;
    case TAB:
        m_bytes.nColumn = NextStop(m_bytes.nColumn);
        m_chars.nColumn = NextStop(m_chars.nColumn);
        break;
    case BS:
        m_bytes.Reach();
        m_chars.Reach();
        if (m_bytes.nColumn > 0)
            --m_bytes.nColumn;
        if (m_chars.nColumn > 0)
            --m_chars.nColumn;
        break;
    default:
        m_bEnded = TRUE;
        break;
    }
}

void CColumnScan::Byte(BYTE b)
{
    if (IsControl(b)) {
        Control(b);
        return;
    }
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
    for (; i < n && m_nHead < 3 && !m_bEnded; ++i, ++m_nHead) {
        m_head[m_nHead] = p[i];
        Byte(p[i]);
        if (m_nHead == 2 && std::memcmp(m_head, "\xEF\xBB\xBF", 3) == 0)
            --m_chars.nColumn;
    }
    // Then eight bytes at a time: a mask of the bytes below 0x20 (where the
    // controls are) and one of the bytes that continue a UTF-8 sequence;
    // between two controls the columns are counted from the masks alone.
    for (; n - i >= 8 && !m_bEnded; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        std::uint64_t low = ~(((word & ~HIGHS) + 0x60 * ONES) | word) & HIGHS;
        const std::uint64_t continuations = word & ~(word << 1) & HIGHS;
        unsigned nFrom = 0;
        while (low != 0) {
            const unsigned k = static_cast<unsigned>(std::countr_zero(low)) / 8;
            low &= low - 1;
            // A NUL or another byte below 0x20 is a cell of its own.
            if (!IsControl(p[i + k]))
                continue;
            Advance(k - nFrom, Flagged(continuations & Below(k) & ~Below(nFrom)));
            Control(p[i + k]);
            if (m_bEnded)
                return FALSE;
            nFrom = k + 1;
        }
        Advance(8 - nFrom, Flagged(continuations & ~Below(nFrom)));
    }
    for (; i < n && !m_bEnded; ++i)
        Byte(p[i]);
    return !m_bEnded;
}

LONGLONG CColumnScan::GetWidestLine(BOOL bUtf8) const
{
    const CTyping& typing = bUtf8 ? m_chars : m_bytes;
    return typing.nColumn > typing.nWidest ? typing.nColumn : typing.nWidest;
}
