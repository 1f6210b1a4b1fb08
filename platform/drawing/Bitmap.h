// Device-independent bitmap records with the Windows field names. The structs
// describe the bytes of a BMP file (little-endian, no padding); readers decode
// them field by field from the bytes rather than by copying into a struct.
#pragma once

#include "../system/Types.h"

struct BITMAPFILEHEADER {
    WORD bfType; // "BM"
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits; // file offset of the image
};
// Bytes of the file header in a file; the struct itself is padded in memory.
inline constexpr DWORD BITMAPFILEHEADER_SIZE = 14;

// The OS/2 (and Windows 2) header: 16-bit dimensions, 3-byte colour entries.
struct BITMAPCOREHEADER {
    DWORD bcSize; // 12
    WORD bcWidth;
    WORD bcHeight;
    WORD bcPlanes;
    WORD bcBitCount;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: rows run top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage; // 0 allowed for uncompressed images
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed; // 0: as many as the bit count allows
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBTRIPLE {
    BYTE rgbtBlue;
    BYTE rgbtGreen;
    BYTE rgbtRed;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1]; // as many as the header says
};

// Info header sizes in use: core, Windows 3, Adobe's two, Windows 95 (V4), Windows 98 (V5).
inline constexpr DWORD BITMAPCOREHEADER_SIZE = 12;
inline constexpr DWORD BITMAPINFOHEADER_SIZE = 40;
inline constexpr DWORD BITMAPV2INFOHEADER_SIZE = 52;
inline constexpr DWORD BITMAPV3INFOHEADER_SIZE = 56;
inline constexpr DWORD BITMAPV4HEADER_SIZE = 108;
inline constexpr DWORD BITMAPV5HEADER_SIZE = 124;

// biCompression.
inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr DWORD BI_JPEG = 4;
inline constexpr DWORD BI_PNG = 5;

// StretchDIBits: colour table holds RGB values; copy the source as it is.
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr DWORD SRCCOPY = 0x00CC0020;
