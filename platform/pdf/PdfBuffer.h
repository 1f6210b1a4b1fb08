// A growable byte buffer for PDF syntax and the fast formatting of numbers
// and glyph ids into it: the page content of a long report is millions of
// numbers, so nothing here goes through printf or streams.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "../system/Types.h"

// The most characters PdfFormatFixed and PdfFormatInt write.
inline constexpr size_t PDF_MAX_NUMBER = 24;

// Writes v with at most nDecimals decimals (0..6), trailing zeros dropped,
// no exponent: PDF has none. Values beyond +-1e9 are clamped and NaN is 0,
// so the text always fits PDF_MAX_NUMBER. Returns the end of what it wrote.
char* PdfFormatFixed(char* p, double v, int nDecimals);
// Writes a whole number; returns the end.
char* PdfFormatInt(char* p, long long n);

// Two hex digits for every byte value, for glyph ids written by the million.
struct PDFHEXTABLE {
    char pairs[256][2];
    constexpr PDFHEXTABLE() : pairs()
    {
        constexpr char digits[] = "0123456789ABCDEF";
        for (int i = 0; i < 256; ++i) {
            pairs[i][0] = digits[i >> 4];
            pairs[i][1] = digits[i & 0xF];
        }
    }
};
inline constexpr PDFHEXTABLE g_pdfHex;

// The four hex digits of a 16-bit value.
inline char* PdfFormatGlyph(char* p, unsigned nGlyph)
{
    std::memcpy(p, g_pdfHex.pairs[(nGlyph >> 8) & 0xFF], 2);
    std::memcpy(p + 2, g_pdfHex.pairs[nGlyph & 0xFF], 2);
    return p + 4;
}

// A Unicode scalar value (no surrogate, at most U+10FFFF) as the hex digits
// of its UTF-16BE code units: four, or eight for a surrogate pair.
inline void PdfAppendUtf16Hex(std::string& out, char32_t ch)
{
    char digits[8];
    char* p = digits;
    if (ch < 0x10000) {
        p = PdfFormatGlyph(p, static_cast<unsigned>(ch));
    } else {
        const unsigned v = static_cast<unsigned>(ch) - 0x10000;
        p = PdfFormatGlyph(p, 0xD800 + (v >> 10));
        p = PdfFormatGlyph(p, 0xDC00 + (v & 0x3FF));
    }
    out.append(digits, static_cast<size_t>(p - digits));
}

// A one-byte code inside a literal string: as it is, but for the
// parentheses and the backslash, and a carriage return, which a reader
// would take for an end of line (a line feed).
struct PDFCODETABLE {
    bool bEscape[256];
    constexpr PDFCODETABLE() : bEscape()
    {
        bEscape[static_cast<BYTE>('(')] = bEscape[static_cast<BYTE>(')')] = bEscape[static_cast<BYTE>('\\')] =
            bEscape[static_cast<BYTE>('\r')] = true;
    }
};
inline constexpr PDFCODETABLE g_pdfCodes;

inline char* PdfFormatCode(char* p, BYTE nCode)
{
    if (g_pdfCodes.bEscape[nCode]) [[unlikely]] {
        *p++ = '\\';
        if (nCode == '\r')
            nCode = 'r';
    }
    *p++ = static_cast<char>(nCode);
    return p;
}

class CPdfBuffer {
public:
    // Room for n more bytes; returns where they go. Commit says how far
    // the caller wrote.
    char* Reserve(size_t n)
    {
        if (m_nCapacity - m_nSize < n)
            Grow(n);
        return m_pData.get() + m_nSize;
    }
    void Commit(const char* pEnd) { m_nSize = static_cast<size_t>(pEnd - m_pData.get()); }

    void Append(const void* p, size_t n)
    {
        if (n == 0)
            return;
        std::memcpy(Reserve(n), p, n);
        m_nSize += n;
    }
    void Append(std::string_view s) { Append(s.data(), s.size()); }
    void AppendInt(long long n) { Commit(PdfFormatInt(Reserve(PDF_MAX_NUMBER), n)); }

    char* Data() { return m_pData.get(); }
    const char* Data() const { return m_pData.get(); }
    size_t Size() const { return m_nSize; }
    size_t Capacity() const { return m_nCapacity; }
    void Clear() { m_nSize = 0; }
    // Gives the memory back (after a one-off large object).
    void Release()
    {
        m_pData.reset();
        m_nSize = m_nCapacity = 0;
    }

private:
    void Grow(size_t n);

    std::unique_ptr<char[]> m_pData;
    size_t m_nSize = 0;
    size_t m_nCapacity = 0;
};
