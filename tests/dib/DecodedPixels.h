// Helpers for the decoder tests: a BMP file cut into the two blocks the
// decoder takes, and a decoded picture read back as colours.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing/DibDecoder.h"
#include "platform/drawing/Testing.h"

namespace dibtest {

// Bytes from hex digits; anything else (blanks) is skipped.
inline std::string Hex(const std::string& digits)
{
    std::string bytes;
    int nHigh = -1;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            continue;
        const int n = std::stoi(std::string(1, c), nullptr, 16);
        if (nHigh < 0) {
            nHigh = n;
        } else {
            bytes += static_cast<char>(nHigh << 4 | n);
            nHigh = -1;
        }
    }
    return bytes;
}

// The info block (from the end of the 14-byte file header to bfOffBits) and
// the image bytes (from bfOffBits to the end of the file), as a BMP file
// holds them.
struct Blocks {
    std::string info;
    std::string bits;

    BOOL Decode(DECODEDDIB& out) const
    {
        return AfxDecodeDib(reinterpret_cast<const BYTE*>(info.data()), info.size(),
                            reinterpret_cast<const BYTE*>(bits.data()), bits.size(), out);
    }
    // The same with the rows holding `prefill` before the pixels are written.
    BOOL Decode(DECODEDDIB& out, BYTE prefill) const
    {
        return AfxDecodeDibWithPrefill(reinterpret_cast<const BYTE*>(info.data()), info.size(),
                                       reinterpret_cast<const BYTE*>(bits.data()), bits.size(), prefill, out);
    }
};

inline Blocks Split(const std::string& file)
{
    size_t nOffBits = 0;
    for (size_t i = 0; i < 4; ++i)
        nOffBits |= static_cast<size_t>(static_cast<unsigned char>(file.at(10 + i))) << (8 * i);
    Blocks blocks;
    blocks.info = file.substr(14, nOffBits - 14);
    blocks.bits = file.substr(std::min(nOffBits, file.size()));
    return blocks;
}

inline std::uint32_t Rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
}

inline constexpr std::uint32_t kWhite = 0xFFFFFF;

// The index of pixel x in an indexed row.
inline unsigned IndexAt(const DECODEDDIB& dib, int y, int x)
{
    const int nBits = dib.nBitsPerIndex;
    const size_t nBit = static_cast<size_t>(x) * nBits;
    return (dib.Row(y)[nBit / 8] >> (8 - nBits - nBit % 8)) & ((1u << nBits) - 1);
}

// Every pixel as 0xRRGGBB, the top row first.
inline std::vector<std::uint32_t> Pixels(const DECODEDDIB& dib)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < dib.nHeight; ++y) {
        for (int x = 0; x < dib.nWidth; ++x) {
            if (dib.IsIndexed()) {
                const RGBQUAD& q = dib.palette.at(IndexAt(dib, y, x));
                pixels.push_back(Rgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
            } else {
                const BYTE* p = dib.Row(y) + 3 * static_cast<size_t>(x);
                pixels.push_back(Rgb(p[0], p[1], p[2]));
            }
        }
    }
    return pixels;
}

// What every decoded picture must be: rows of the stated size, indices
// within the palette, nothing set past the last pixel of a row.
inline void ExpectWellFormed(const DECODEDDIB& dib)
{
    ASSERT_GT(dib.nWidth, 0);
    ASSERT_GT(dib.nHeight, 0);
    const size_t nStride = dib.IsIndexed() ? (static_cast<size_t>(dib.nWidth) * dib.nBitsPerIndex + 7) / 8
                                           : static_cast<size_t>(dib.nWidth) * 3;
    ASSERT_EQ(dib.nStride, nStride);
    ASSERT_EQ(dib.rows.size(), nStride * static_cast<size_t>(dib.nHeight));
    if (!dib.IsIndexed()) {
        EXPECT_TRUE(dib.palette.empty());
        return;
    }
    ASSERT_TRUE(dib.nBitsPerIndex == 1 || dib.nBitsPerIndex == 2 || dib.nBitsPerIndex == 4 || dib.nBitsPerIndex == 8);
    ASSERT_FALSE(dib.palette.empty());
    ASSERT_LE(dib.palette.size(), size_t{1} << dib.nBitsPerIndex);
    const unsigned nTail = static_cast<unsigned>(static_cast<size_t>(dib.nWidth) * dib.nBitsPerIndex % 8);
    for (int y = 0; y < dib.nHeight; ++y) {
        for (int x = 0; x < dib.nWidth; ++x)
            ASSERT_LT(IndexAt(dib, y, x), dib.palette.size()) << "pixel " << x << ", " << y;
        if (nTail != 0) {
            ASSERT_EQ(dib.Row(y)[nStride - 1] & (0xFFu >> nTail), 0u) << "row " << y;
        }
    }
}

} // namespace dibtest
