// The two headers at the start of a BMP file, read field by field from bytes
// (little-endian whatever the host is), every length checked against the
// bytes given. The one reader of them: the bitmap class and the decoder each
// add only the rules of their own on top.
#pragma once

#include <cstddef>
#include <utility>
#include <variant>

#include "Bitmap.h"
#include "../system/Types.h"

// Why a header was refused: a kind, for the caller to choose its message, and
// a short text saying what is wrong with it.
struct BmpHeaderError {
    enum class Kind {
        shortHeader, // fewer bytes than the header takes
        notBmp,      // the file does not begin with "BM"
        invalid,     // fields no picture we can read has
    };
    Kind kind = Kind::invalid;
    const char* pszReason = "";
};

// A header read, or why it was not.
template <class T>
class BmpHeaderResult {
public:
    BmpHeaderResult(T value) : m_result(std::move(value)) {}
    BmpHeaderResult(BmpHeaderError error) : m_result(error) {}

    explicit operator bool() const { return std::holds_alternative<T>(m_result); }
    const T& operator*() const { return std::get<T>(m_result); }
    const T* operator->() const { return &std::get<T>(m_result); }
    const BmpHeaderError& Error() const { return std::get<BmpHeaderError>(m_result); }

private:
    std::variant<T, BmpHeaderError> m_result;
};

// The file header: where the image starts. The info block lies between the
// header's 14 bytes and nOffBits.
struct BmpFileHeader {
    DWORD nSize = 0;
    DWORD nOffBits = 0;

    DWORD InfoBlockSize() const { return nOffBits - BITMAPFILEHEADER_SIZE; }
};

// Refuses fewer than 14 bytes, a file not beginning with "BM", and an image
// offset that leaves no room for the smallest info header.
BmpHeaderResult<BmpFileHeader> AfxReadBmpFileHeader(const BYTE* p, size_t cb);

// The fields of an info header, from either layout: a BITMAPINFOHEADER or one
// of its longer successors, or an OS/2 core header (16-bit sides, 3-byte
// colours, nothing past the bit count).
struct BmpInfoHeader {
    DWORD nHeaderSize = 0;
    LONG nWidth = 0;
    LONG nHeight = 0; // negative: rows run top-down
    WORD nPlanes = 0;
    WORD nBitCount = 0;
    DWORD nCompression = BI_RGB;
    DWORD nSizeImage = 0;
    LONG nXPelsPerMeter = 0;
    LONG nYPelsPerMeter = 0;
    DWORD nClrUsed = 0;
    DWORD nClrImportant = 0;
    // Red, green and blue: the header's bit fields, or the fixed layout of a
    // plain 16, 24 or 32-bit picture; 0 for an indexed one.
    DWORD masks[3] = {};
    // Where the colour table starts in the block (after the masks a 40-byte
    // header leaves outside itself), and the bytes of one entry.
    size_t nTableOffset = 0;
    size_t nEntryBytes = sizeof(RGBQUAD);
    // The colour profile of a 124-byte header; 0 for the others.
    DWORD nCSType = 0;
    DWORD nProfileData = 0; // from the start of the header
    DWORD nProfileSize = 0;

    bool IsCore() const { return nHeaderSize == BITMAPCOREHEADER_SIZE; }
    bool IsTopDown() const { return nHeight < 0; }
    bool IsRunLength() const { return nCompression == BI_RLE8 || nCompression == BI_RLE4; }
    size_t Width() const { return static_cast<size_t>(nWidth); }
    // The number of rows, whichever way they run.
    size_t Rows() const
    {
        const auto n = static_cast<LONGLONG>(nHeight);
        return static_cast<size_t>(n < 0 ? -n : n);
    }
};

// Reads the header at the start of an info block of cb bytes. Refuses a size
// field of no known header, a block shorter than its header or than the masks
// it needs, a side of 0 (or a width below 0), and a bit count the compression
// does not take (JPEG, PNG and the rest hold no pixels of ours).
BmpHeaderResult<BmpInfoHeader> AfxReadBmpInfoHeader(const BYTE* p, size_t cb);

// The block's little-endian fields.
inline WORD AfxReadLeWord(const BYTE* p)
{
    return static_cast<WORD>(p[0] | p[1] << 8);
}

inline DWORD AfxReadLeDword(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16
        | static_cast<DWORD>(p[3]) << 24;
}
