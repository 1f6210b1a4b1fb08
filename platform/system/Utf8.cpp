#include "Utf8.h"

#include <cstring>

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// For a lead byte: how many continuation bytes follow, and the range the
// first of them must be in (which rules out overlong forms, surrogates and
// code points past U+10FFFF). 0 continuations: ASCII; -1: not a lead byte.
struct Lead {
    int nNeed;
    BYTE nLow;
    BYTE nHigh;
};

Lead LeadOf(BYTE b)
{
    if (b < 0x80)
        return {0, 0x80, 0xBF};
    if (b >= 0xC2 && b <= 0xDF)
        return {1, 0x80, 0xBF};
    if (b == 0xE0)
        return {2, 0xA0, 0xBF};
    if (b == 0xED)
        return {2, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF)
        return {2, 0x80, 0xBF};
    if (b == 0xF0)
        return {3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3)
        return {3, 0x80, 0xBF};
    if (b == 0xF4)
        return {3, 0x80, 0x8F};
    return {-1, 0, 0};
}

} // namespace

int AfxDecodeUtf8(const BYTE* p, size_t n, char32_t& ch)
{
    ch = REPLACEMENT;
    if (n == 0)
        return 0;
    const Lead lead = LeadOf(p[0]);
    if (lead.nNeed == 0) {
        ch = p[0];
        return 1;
    }
    if (lead.nNeed < 0 || n < static_cast<size_t>(lead.nNeed) + 1 || p[1] < lead.nLow || p[1] > lead.nHigh)
        return 1;
    char32_t value = p[0] & (0x3F >> lead.nNeed);
    for (int k = 1; k <= lead.nNeed; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 1;
        value = value << 6 | (p[k] & 0x3F);
    }
    ch = value;
    return lead.nNeed + 1;
}

size_t AfxUtf8WholeLength(const BYTE* p, size_t n)
{
    // The last lead byte, within the longest sequence's reach of the end.
    for (size_t k = n; k > 0 && n - k < 4; --k) {
        if (!AfxIsUtf8Lead(p[k - 1]))
            continue;
        const Lead lead = LeadOf(p[k - 1]);
        return lead.nNeed > 0 && static_cast<size_t>(lead.nNeed) > n - k ? k - 1 : n;
    }
    return n;
}

void CUtf8Check::Feed(const BYTE* p, size_t n)
{
    size_t i = 0;
    while (i < n && !m_bBroken) {
        if (m_nNeed == 0) {
            // Runs of ASCII, eight bytes at a time: most of any text.
            while (n - i >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p + i, sizeof word);
                if (word & 0x8080808080808080ULL)
                    break;
                i += 8;
            }
            if (i == n)
                break;
            const Lead lead = LeadOf(p[i++]);
            if (lead.nNeed < 0) {
                m_bBroken = TRUE;
            } else if (lead.nNeed > 0) {
                m_nNeed = lead.nNeed;
                m_nLow = lead.nLow;
                m_nHigh = lead.nHigh;
                m_bMultiByte = TRUE;
            }
        } else {
            const BYTE b = p[i++];
            if (b < m_nLow || b > m_nHigh) {
                m_bBroken = TRUE;
            } else {
                --m_nNeed;
                m_nLow = 0x80;
                m_nHigh = 0xBF;
            }
        }
    }
}
