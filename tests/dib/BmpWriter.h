// Writes small BMP files for the bitmap tests, byte by byte, little-endian:
// any header size, bit count and compression, with fields free to be wrong.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/drawing/Bitmap.h"

namespace bmp {

inline void Put16(std::string& s, unsigned n)
{
    s += static_cast<char>(n & 0xFF);
    s += static_cast<char>((n >> 8) & 0xFF);
}

inline void Put32(std::string& s, unsigned long n)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((n >> (8 * i)) & 0xFF);
}

// Overwrites 4 bytes at an offset of a written file.
inline void Patch32(std::string& s, size_t offset, unsigned long n)
{
    for (size_t i = 0; i < 4; ++i)
        s.at(offset + i) = static_cast<char>((n >> (8 * i)) & 0xFF);
}

inline void Patch16(std::string& s, size_t offset, unsigned n)
{
    s.at(offset) = static_cast<char>(n & 0xFF);
    s.at(offset + 1) = static_cast<char>((n >> 8) & 0xFF);
}

// Colour-table entry i, as blue, green, red: distinct in every channel.
inline BYTE Blue(unsigned i) { return static_cast<BYTE>(i * 7); }
inline BYTE Green(unsigned i) { return static_cast<BYTE>(i * 5 + 1); }
inline BYTE Red(unsigned i) { return static_cast<BYTE>(255 - i); }

struct Fields {
    DWORD headerSize = 40; // 12 writes the OS/2 core header
    LONG width = 4;
    LONG height = 2;
    WORD planes = 1;
    WORD bitCount = 24;
    DWORD compression = BI_RGB;
    std::optional<DWORD> sizeImage; // none: 0 when uncompressed, the stream's length when run-length
    LONG xPelsPerMeter = 2835;
    LONG yPelsPerMeter = 2835;
    DWORD clrUsed = 0;
    DWORD clrImportant = 0;
    int tableEntries = -1;     // -1: as many as the header implies
    DWORD gap = 0;             // bytes between the colour table and the image
    std::optional<std::string> image; // none: rows of a pattern, or a run-length stream
};

// The fields of a plain image of this size, depth and compression.
inline Fields Of(LONG width, LONG height, WORD bitCount, DWORD compression = BI_RGB, DWORD clrUsed = 0,
                 DWORD headerSize = 40)
{
    Fields f;
    f.headerSize = headerSize;
    f.width = width;
    f.height = height;
    f.bitCount = bitCount;
    f.compression = compression;
    f.clrUsed = clrUsed;
    return f;
}

struct File {
    std::string bytes;
    DWORD offBits = 0;
    DWORD tableOffset = 0; // from the start of the info block
    DWORD tableEntries = 0;
    std::string image;
};

inline unsigned long RowBytes(const Fields& f)
{
    return (static_cast<unsigned long>(f.width) * f.bitCount + 31) / 32 * 4;
}

// A run-length stream: every row one run of its row number, then end of line;
// end of bitmap after the last row.
inline std::string RleStream(const Fields& f)
{
    std::string s;
    const long rows = std::labs(f.height);
    for (long y = 0; y < rows; ++y) {
        const int value = f.compression == BI_RLE4 ? static_cast<int>(((y & 0xF) << 4) | ((y + 1) & 0xF))
                                                   : static_cast<int>(y & 0xFF);
        s += static_cast<char>(f.width);
        s += static_cast<char>(value);
        s += '\0';
        s += '\0';
    }
    s += '\0';
    s += '\1';
    return s;
}

inline File Make(const Fields& f)
{
    File out;
    const bool core = f.headerSize == BITMAPCOREHEADER_SIZE;
    const bool rle = f.compression == BI_RLE8 || f.compression == BI_RLE4;
    const bool outerMasks = f.headerSize == BITMAPINFOHEADER_SIZE && f.compression == BI_BITFIELDS;

    if (f.image) {
        out.image = *f.image;
    } else if (rle) {
        out.image = RleStream(f);
    } else {
        const unsigned long size = RowBytes(f) * static_cast<unsigned long>(std::labs(f.height));
        for (unsigned long i = 0; i < size; ++i)
            out.image += static_cast<char>((i * 13 + 5) & 0xFF);
    }
    DWORD entries = 0;
    if (f.tableEntries >= 0)
        entries = static_cast<DWORD>(f.tableEntries);
    else if (f.clrUsed != 0 && !core)
        entries = f.clrUsed;
    else if (f.bitCount <= 8)
        entries = 1u << f.bitCount;
    out.tableEntries = entries;

    const DWORD entrySize = core ? 3 : 4;
    out.tableOffset = f.headerSize + (outerMasks ? 12 : 0);
    out.offBits = BITMAPFILEHEADER_SIZE + out.tableOffset + entries * entrySize + f.gap;

    std::string& s = out.bytes;
    s += "BM";
    Put32(s, out.offBits + out.image.size());
    Put16(s, 0);
    Put16(s, 0);
    Put32(s, out.offBits);

    if (core) {
        Put32(s, 12);
        Put16(s, static_cast<unsigned>(f.width));
        Put16(s, static_cast<unsigned>(f.height));
        Put16(s, f.planes);
        Put16(s, f.bitCount);
    } else {
        const DWORD sizeImage = f.sizeImage ? *f.sizeImage : rle ? static_cast<DWORD>(out.image.size()) : 0;
        Put32(s, f.headerSize);
        Put32(s, static_cast<DWORD>(f.width));
        Put32(s, static_cast<DWORD>(f.height));
        Put16(s, f.planes);
        Put16(s, f.bitCount);
        Put32(s, f.compression);
        Put32(s, sizeImage);
        Put32(s, static_cast<DWORD>(f.xPelsPerMeter));
        Put32(s, static_cast<DWORD>(f.yPelsPerMeter));
        Put32(s, f.clrUsed);
        Put32(s, f.clrImportant);
        // Masks: inside the longer headers, after the 40-byte one.
        const bool rgb16 = f.bitCount == 16;
        std::string masks;
        Put32(masks, rgb16 ? 0xF800 : 0x00FF0000);
        Put32(masks, rgb16 ? 0x07E0 : 0x0000FF00);
        Put32(masks, rgb16 ? 0x001F : 0x000000FF);
        if (f.headerSize > 40) {
            s += f.compression == BI_BITFIELDS ? masks : std::string(12, '\0');
            if (f.headerSize > 52)
                Put32(s, 0); // alpha mask
            if (f.headerSize > 56)
                Put32(s, 0x73524742); // colour space 'sRGB'
            while (s.size() < BITMAPFILEHEADER_SIZE + f.headerSize)
                s += '\0';
        }
        if (outerMasks)
            s += masks;
    }
    for (DWORD i = 0; i < entries; ++i) {
        s += static_cast<char>(Blue(i));
        s += static_cast<char>(Green(i));
        s += static_cast<char>(Red(i));
        if (!core)
            s += '\0';
    }
    s += std::string(f.gap, '\x55');
    s += out.image;
    return out;
}

} // namespace bmp
