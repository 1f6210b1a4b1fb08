#include "DibDecoder.h"

#include "BmpHeader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <iterator>
#include <memory>

namespace {

constexpr unsigned kMaxPaletteEntries = 256;

// One colour of a true-colour pixel: where its bits lie and how they become
// 8 bits.
struct Channel {
    DWORD mask = 0;
    int shift = 0;
    int width = 0;

    explicit Channel(DWORD m) : mask(m)
    {
        if (mask != 0) {
            shift = std::countr_zero(mask);
            width = std::bit_width(mask >> shift);
        }
    }

    BYTE Extract(DWORD pixel) const
    {
        const DWORD value = (pixel & mask) >> shift;
        return static_cast<BYTE>(width >= 8 ? value >> (width - 8) : value << (8 - width));
    }
};

} // namespace

// What the header says, read from either layout and checked against the block.
struct DIBLAYOUT {
    size_t nWidth = 0;
    size_t nHeight = 0;
    bool bTopDown = false;
    WORD nBitCount = 0;
    DWORD nCompression = BI_RGB;
    DWORD masks[3] = {}; // red, green, blue
    std::vector<RGBQUAD> table; // the colour table present in the block, as far as the picture can use it
};

namespace {

using Layout = DIBLAYOUT;

// The header's fields as the decoder uses them, and the colour table: the
// entries announced, no more than the indices can reach, and no more than the
// block holds.
bool ReadLayout(const BYTE* pInfo, size_t cbInfo, Layout& layout)
{
    const auto header = AfxReadBmpInfoHeader(pInfo, cbInfo);
    if (!header)
        return false;
    layout.nWidth = header->Width();
    layout.nHeight = header->Rows();
    layout.bTopDown = header->IsTopDown();
    layout.nBitCount = header->nBitCount;
    layout.nCompression = header->nCompression;
    std::copy(std::begin(header->masks), std::end(header->masks), layout.masks);
    const WORD nBits = layout.nBitCount;
    if (nBits <= 8) {
        const size_t nReachable = size_t{1} << nBits;
        const size_t nAnnounced = header->nClrUsed != 0 ? header->nClrUsed : nReachable;
        const size_t nPresent = (cbInfo - header->nTableOffset) / header->nEntryBytes;
        const size_t nEntries = std::min({nAnnounced, nReachable, nPresent});
        for (size_t i = 0; i < nEntries; ++i) {
            const BYTE* p = pInfo + header->nTableOffset + header->nEntryBytes * i;
            layout.table.push_back(RGBQUAD{p[0], p[1], p[2], 0});
        }
    }
    return true;
}

// The bytes of one decoded row with nBitsPerIndex bits a pixel (0: true colour).
size_t DecodedStride(const Layout& layout, int nBitsPerIndex)
{
    return nBitsPerIndex != 0 ? (layout.nWidth * static_cast<size_t>(nBitsPerIndex) + 7) / 8 : layout.nWidth * 3;
}

// Whether the decoded rows stay within the bound. Every product is checked
// by division first, so none can wrap.
bool FitsBound(const Layout& layout, int nBitsPerIndex)
{
    const size_t nStride = DecodedStride(layout, nBitsPerIndex);
    return nStride <= DIB_MAX_DECODED_BYTES && layout.nHeight <= DIB_MAX_DECODED_BYTES / nStride;
}

// The first pure white entry of the colour table, or its end.
std::vector<RGBQUAD>::const_iterator FindWhite(const std::vector<RGBQUAD>& table)
{
    return std::find_if(table.begin(), table.end(), [](const RGBQUAD& q) {
        return q.rgbRed == 0xFF && q.rgbGreen == 0xFF && q.rgbBlue == 0xFF;
    });
}

bool IsRunLength(const Layout& layout)
{
    return layout.nCompression == BI_RLE8 || layout.nCompression == BI_RLE4;
}

// The depth a picture decodes to: its own indices; for a run-length one,
// 8-bit indices unless its table is full and has no white for the paper,
// which takes true colour (0).
int DecodedBitsPerIndex(const Layout& layout)
{
    if (IsRunLength(layout))
        return FindWhite(layout.table) != layout.table.end() || layout.table.size() < kMaxPaletteEntries ? 8 : 0;
    return layout.nBitCount <= 8 ? layout.nBitCount : 0;
}

// Sizes the result, or refuses a picture past the bound. Every byte of the
// rows holds `fill` until the pixels are written: a background colour, or a
// byte every pixel overwrites.
bool Allocate(const Layout& layout, int nBitsPerIndex, BYTE fill, DECODEDDIB& out)
{
    if (!FitsBound(layout, nBitsPerIndex))
        return false;
    const size_t nStride = DecodedStride(layout, nBitsPerIndex);
    out.nWidth = static_cast<int>(layout.nWidth);
    out.nHeight = static_cast<int>(layout.nHeight);
    out.nBitsPerIndex = nBitsPerIndex;
    out.nStride = nStride;
    out.rows.assign(nStride * layout.nHeight, fill);
    return true;
}

// The output row of the picture's nRow-th stored row.
size_t OutputRow(const Layout& layout, size_t nRow)
{
    return layout.bTopDown ? nRow : layout.nHeight - 1 - nRow;
}

unsigned GetIndex(const BYTE* pRow, size_t x, int nBits)
{
    const size_t nBit = x * static_cast<size_t>(nBits);
    const int nShift = 8 - nBits - static_cast<int>(nBit % 8);
    return (pRow[nBit / 8] >> nShift) & ((1u << nBits) - 1);
}

void SetIndex(BYTE* pRow, size_t x, int nBits, unsigned nIndex)
{
    const size_t nBit = x * static_cast<size_t>(nBits);
    const int nShift = 8 - nBits - static_cast<int>(nBit % 8);
    const unsigned nMask = ((1u << nBits) - 1) << nShift;
    pRow[nBit / 8] = static_cast<BYTE>((pRow[nBit / 8] & ~nMask) | (nIndex << nShift));
}

// One stored row of an indexed picture: its indices as they are, bits past
// the last pixel cleared, indices past the colour table clamped to its end.
void DecodeIndexedRow(const Layout& layout, const BYTE* pIn, size_t nStride, BYTE* pOut)
{
    const int nBits = layout.nBitCount;
    std::memcpy(pOut, pIn, nStride);
    const unsigned nTailBits = static_cast<unsigned>(layout.nWidth * static_cast<size_t>(nBits) % 8);
    if (nTailBits != 0)
        pOut[nStride - 1] &= static_cast<BYTE>(0xFF << (8 - nTailBits));
    const auto nColors = static_cast<unsigned>(layout.table.size());
    if (nColors >= (1u << nBits))
        return;
    if (nBits == 8) {
        for (size_t x = 0; x < layout.nWidth; ++x)
            pOut[x] = static_cast<BYTE>(std::min<unsigned>(pOut[x], nColors - 1));
        return;
    }
    for (size_t x = 0; x < layout.nWidth; ++x) {
        if (GetIndex(pOut, x, nBits) >= nColors)
            SetIndex(pOut, x, nBits, nColors - 1);
    }
}

// One stored row of a true-colour picture as red, green, blue.
void DecodeTrueColorRow(const Layout& layout, const BYTE* pIn, BYTE* pOut)
{
    const size_t nBytesPerPixel = layout.nBitCount / 8;
    if (layout.nCompression == BI_RGB && layout.nBitCount != 16) {
        // Blue, green, red (and a byte not looked at) in every pixel.
        for (size_t x = 0; x < layout.nWidth; ++x, pIn += nBytesPerPixel, pOut += 3) {
            pOut[0] = pIn[2];
            pOut[1] = pIn[1];
            pOut[2] = pIn[0];
        }
        return;
    }
    const Channel red(layout.masks[0]);
    const Channel green(layout.masks[1]);
    const Channel blue(layout.masks[2]);
    for (size_t x = 0; x < layout.nWidth; ++x, pIn += nBytesPerPixel, pOut += 3) {
        const DWORD nPixel = nBytesPerPixel == 2 ? AfxReadLeWord(pIn) : AfxReadLeDword(pIn);
        pOut[0] = red.Extract(nPixel);
        pOut[1] = green.Extract(nPixel);
        pOut[2] = blue.Extract(nPixel);
    }
}

// Reads a run-length stream and hands every pixel it reaches, with its
// stored row and column, to `put`. Whatever does not fit stops the reading:
// the stream's end, a run past its row's end, a delta past the picture.
template <class Put>
void ReadRunLength(const BYTE* pBits, size_t cbBits, const Layout& layout, Put put)
{
    const bool b4 = layout.nCompression == BI_RLE4;
    const size_t nWidth = layout.nWidth;
    size_t nPos = 0;
    auto next = [&](BYTE& b) {
        if (nPos >= cbBits)
            return false;
        b = pBits[nPos++];
        return true;
    };
    size_t x = 0;
    size_t y = 0;
    while (y < layout.nHeight) {
        BYTE nCount = 0;
        BYTE nValue = 0;
        if (!next(nCount) || !next(nValue))
            return;
        if (nCount != 0) {
            // An encoded run: one index, or in RLE4 two alternating.
            for (unsigned i = 0; i < nCount; ++i) {
                if (x >= nWidth)
                    return;
                put(x++, y, b4 ? (i % 2 == 0 ? nValue >> 4 : nValue & 0x0F) : nValue);
            }
            continue;
        }
        switch (nValue) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return;
        case 2: { // delta: the next pixel is further right and up
            BYTE dx = 0;
            BYTE dy = 0;
            if (!next(dx) || !next(dy))
                return;
            x += dx;
            y += dy;
            if (x > nWidth)
                return;
            break;
        }
        default: { // an absolute run of nValue indices, padded to a whole word
            BYTE nByte = 0;
            for (unsigned i = 0; i < nValue; ++i) {
                if (x >= nWidth)
                    return;
                if ((!b4 || i % 2 == 0) && !next(nByte))
                    return;
                put(x++, y, b4 ? (i % 2 == 0 ? nByte >> 4 : nByte & 0x0F) : nByte);
            }
            const size_t nBytes = b4 ? (nValue + 1u) / 2 : nValue;
            if (nBytes % 2 != 0)
                nPos = std::min(nPos + 1, cbBits);
            break;
        }
        }
    }
}

bool DecodeRunLength(const Layout& layout, const BYTE* pBits, size_t cbBits, DECODEDDIB& out)
{
    const auto nColors = static_cast<unsigned>(layout.table.size());
    const auto white = FindWhite(layout.table);
    std::vector<RGBQUAD> palette = layout.table;
    auto nWhite = static_cast<size_t>(white - layout.table.begin());
    if (white == layout.table.end() && palette.size() < kMaxPaletteEntries) {
        nWhite = palette.size();
        palette.push_back(RGBQUAD{0xFF, 0xFF, 0xFF, 0});
    }

    if (DecodedBitsPerIndex(layout) == 8) {
        if (!Allocate(layout, 8, static_cast<BYTE>(nWhite), out))
            return false;
        ReadRunLength(pBits, cbBits, layout, [&](size_t x, size_t y, unsigned nIndex) {
            out.rows[OutputRow(layout, y) * out.nStride + x] = static_cast<BYTE>(std::min(nIndex, nColors - 1));
        });
        out.palette = std::move(palette);
        return true;
    }

    // 256 colours and not one white: the background needs true colour.
    if (!Allocate(layout, 0, 0xFF, out))
        return false;
    ReadRunLength(pBits, cbBits, layout, [&](size_t x, size_t y, unsigned nIndex) {
        const RGBQUAD& q = layout.table[std::min(nIndex, nColors - 1)];
        BYTE* p = out.rows.data() + OutputRow(layout, y) * out.nStride + 3 * x;
        p[0] = q.rgbRed;
        p[1] = q.rgbGreen;
        p[2] = q.rgbBlue;
    });
    return true;
}

} // namespace

DIBLIMIT AfxDibLimitPassed(const BYTE* pInfo, size_t cbInfo)
{
    Layout layout;
    if (!ReadLayout(pInfo, cbInfo, layout))
        return DIBLIMIT::none;
    if (!FitsBound(layout, DecodedBitsPerIndex(layout)))
        return DIBLIMIT::decodedBytes;
    if (layout.nWidth > DIB_MAX_SIDE || layout.nHeight > DIB_MAX_SIDE)
        return DIBLIMIT::side;
    return DIBLIMIT::none;
}

CDibRows::CDibRows() = default;
CDibRows::~CDibRows() = default;

BOOL CDibRows::Open(const BYTE* pInfo, size_t cbInfo, const BYTE* pBits, size_t cbBits)
{
    m_pLayout.reset();
    m_dib = DECODEDDIB{};
    m_pBits = nullptr;
    auto pLayout = std::make_unique<Layout>();
    Layout& layout = *pLayout;
    if (!ReadLayout(pInfo, cbInfo, layout))
        return FALSE;
    // An indexed picture without a single colour has nothing to show.
    if (layout.nBitCount <= 8 && layout.table.empty())
        return FALSE;
    if (!pBits && cbBits != 0)
        return FALSE;
    try {
        if (IsRunLength(layout)) {
            // A run-length stream can only be read from its start, the
            // bottom row: it is decoded whole.
            if (!DecodeRunLength(layout, pBits, cbBits, m_dib)) {
                m_dib = DECODEDDIB{};
                return FALSE;
            }
        } else {
            // Every stored row is whole, padded to 4 bytes; a short image is refused.
            const size_t nSourceStride = (layout.nWidth * layout.nBitCount + 31) / 32 * 4;
            const int nBits = DecodedBitsPerIndex(layout);
            if (!pBits || layout.nHeight > cbBits / nSourceStride || !FitsBound(layout, nBits))
                return FALSE;
            m_dib.nWidth = static_cast<int>(layout.nWidth);
            m_dib.nHeight = static_cast<int>(layout.nHeight);
            m_dib.nBitsPerIndex = nBits;
            m_dib.nStride = DecodedStride(layout, nBits);
            if (nBits != 0)
                m_dib.palette = layout.table;
            m_pBits = pBits;
            m_nSourceStride = nSourceStride;
        }
    } catch (const std::bad_alloc&) {
        m_dib = DECODEDDIB{};
        return FALSE;
    }
    m_pLayout = std::move(pLayout);
    return TRUE;
}

void CDibRows::ReadRow(int y, BYTE* pOut) const
{
    if (!m_pBits) {
        std::memcpy(pOut, m_dib.Row(y), m_dib.nStride);
        return;
    }
    const Layout& layout = *m_pLayout;
    // Rows are turned over the same way in both directions.
    const BYTE* pIn = m_pBits + OutputRow(layout, static_cast<size_t>(y)) * m_nSourceStride;
    if (layout.nBitCount <= 8)
        DecodeIndexedRow(layout, pIn, m_dib.nStride, pOut);
    else
        DecodeTrueColorRow(layout, pIn, pOut);
}

BOOL CDibRows::TakeAll(BYTE prefill, DECODEDDIB& out)
{
    out = DECODEDDIB{};
    if (!m_pLayout)
        return FALSE;
    if (!m_pBits) {
        out = std::move(m_dib);
    } else {
        try {
            out = m_dib;
            out.rows.assign(out.nStride * static_cast<size_t>(out.nHeight), prefill);
        } catch (const std::bad_alloc&) {
            out = DECODEDDIB{};
            return FALSE;
        }
        for (int y = 0; y < out.nHeight; ++y)
            ReadRow(y, out.rows.data() + static_cast<size_t>(y) * out.nStride);
    }
    m_pLayout.reset();
    m_dib = DECODEDDIB{};
    m_pBits = nullptr;
    return TRUE;
}

// Declared for the tests and the fuzzer in Testing.h, which the product
// never includes.
BOOL AfxDecodeDibWithPrefill(const BYTE* pInfo, size_t cbInfo, const BYTE* pBits, size_t cbBits, BYTE prefill,
                             DECODEDDIB& out)
{
    out = DECODEDDIB{};
    CDibRows rows;
    return rows.Open(pInfo, cbInfo, pBits, cbBits) && rows.TakeAll(prefill, out);
}

BOOL AfxDecodeDib(const BYTE* pInfo, size_t cbInfo, const BYTE* pBits, size_t cbBits, DECODEDDIB& out)
{
    return AfxDecodeDibWithPrefill(pInfo, cbInfo, pBits, cbBits, 0, out);
}
