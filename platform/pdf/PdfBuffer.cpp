/*
 * Writes numbers as decimal text at a caller's pointer and enlarges the byte buffer that holds
 * such text. Both formatters put the minus sign down first, then share a digit writer that takes
 * non-negative values. Neither checks for room, so it must be reserved beforehand.
 */
#include "PdfBuffer.h"

#include <new>

namespace {

constexpr long long kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// Digits of n (>= 0), most significant first.
char* WriteDigits(char* p, unsigned long long n)
{
    // Twenty digits hold the largest 64-bit value, 18446744073709551615.
    char tmp[20];
    int len = 0;
    do {
        tmp[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (len > 0)
        *p++ = tmp[--len];
    return p;
}

} // namespace

char* PdfFormatInt(char* p, long long n)
{
    unsigned long long u = static_cast<unsigned long long>(n);
    if (n < 0) {
        *p++ = '-';
        // Negated as unsigned, because the lowest long long has no positive counterpart.
        u = 0 - u;
    }
    return WriteDigits(p, u);
}

char* PdfFormatFixed(char* p, double v, int nDecimals)
{
    if (nDecimals < 0)
        nDecimals = 0;
    if (nDecimals > 6)
        nDecimals = 6;
    if (!(v == v)) // NaN
        v = 0;
    if (v > 1e9)
        v = 1e9;
    if (v < -1e9)
        v = -1e9;
    const long long scale = kPowers[nDecimals];
    // Rounded half away from zero, as llround does, without its call.
    const double scaled = v * static_cast<double>(scale);
    // For example, -0.004 at two decimals becomes -0.9, cut to 0, so no minus sign is written.
    long long n = static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    if (n < 0) {
        *p++ = '-';
        n = -n;
    }
    p = WriteDigits(p, static_cast<unsigned long long>(n / scale));
    long long frac = n % scale;
    if (frac != 0) {
        int digits = nDecimals;
        // 1.05 at three decimals is 1050: the rest 50 shrinks to 5 with two digits, filled from
        // the right as 05.
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        *p++ = '.';
        for (int i = digits - 1; i >= 0; --i) {
            p[i] = static_cast<char>('0' + frac % 10);
            frac /= 10;
        }
        p += digits;
    }
    return p;
}

void CPdfBuffer::Grow(size_t n)
{
    size_t capacity = m_nCapacity < 4096 ? 4096 : m_nCapacity;
    while (capacity - m_nSize < n) {
        if (capacity > (static_cast<size_t>(-1) >> 2))
            throw std::bad_alloc();
        capacity *= 2;
    }
    // The old block stays until the copy is done, so a failed allocation leaves the buffer
    // unchanged.
    std::unique_ptr<char[]> data(new char[capacity]);
    if (m_nSize != 0)
        std::memcpy(data.get(), m_pData.get(), m_nSize);
    m_pData = std::move(data);
    m_nCapacity = capacity;
}
