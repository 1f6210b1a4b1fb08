// A device-independent bitmap decoded into plain rows of pixels. No length in
// the bitmap's header is trusted: every read is checked against the sizes of
// the blocks actually given, and the decoded picture has a bounded size.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "../system/Types.h"

// The largest picture decoded, in bytes of decoded rows. A form is a page:
// an A4 page at 600 dpi in true colour takes about 100 MB, so no real form
// comes near; a header claiming more is refused before anything is allocated.
inline constexpr size_t DIB_MAX_DECODED_BYTES = size_t{128} << 20;
// The longest side, in pixels, of a picture that every device can draw: a PDF
// image holds no more.
inline constexpr size_t DIB_MAX_SIDE = size_t{1} << 20;

// The bound a picture goes past, told from its info block alone before any
// pixel is read: its decoded rows would take more than DIB_MAX_DECODED_BYTES
// (AfxDecodeDib refuses it), or a side is longer than DIB_MAX_SIDE (no PDF
// can show it). `none` for a picture within both, and for a block that
// describes no picture at all (the decoder refuses that for what it is).
enum class DIBLIMIT { none, decodedBytes, side };
DIBLIMIT AfxDibLimitPassed(const BYTE* pInfo, size_t cbInfo);

struct DECODEDDIB {
    int nWidth = 0;  // pixels
    int nHeight = 0; // pixels, always positive: rows run top-down here whatever the file did
    // 1, 2, 4 or 8: each pixel is an index into `palette`, packed from the
    // high bits of each byte (1-bit forms stay 1-bit). 0: true colour, three
    // bytes per pixel in the order red, green, blue.
    int nBitsPerIndex = 0;
    // The colours of an indexed picture (rgbReserved 0); every index in `rows`
    // is below its size. Empty for true colour.
    std::vector<RGBQUAD> palette;
    // nStride bytes per row, the top row first. Bits past the last pixel of a
    // row are 0, so equal pictures have equal bytes.
    std::vector<BYTE> rows;
    size_t nStride = 0;

    BOOL IsIndexed() const { return nBitsPerIndex != 0; }
    const BYTE* Row(int y) const { return rows.data() + static_cast<size_t>(y) * nStride; }
};

// Decodes a bitmap from its info block and its image bytes. The info block is
// a BITMAPINFOHEADER or one of its longer successors, or an OS/2 core header,
// followed by the masks and the colour table, in file byte order (little-
// endian) as a BMP file holds them. Supported: 1, 2, 4 and 8 bits indexed;
// 16, 24 and 32 bits, plain or with bit-field masks of any width and place;
// RLE8 and RLE4; bottom-up and top-down. The colour table is the one the
// header announces, cut to what the indices can reach and the block holds.
// FALSE, leaving `out` empty, for anything else, for a header the blocks
// cannot back (an uncompressed image must hold all its rows, an indexed one
// at least one colour), or for a picture larger than DIB_MAX_DECODED_BYTES.
//
// Every pixel of the result is written:
// - A palette index beyond the colour table shows the table's last colour:
//   the pixel keeps one of the picture's own colours rather than one the
//   picture never had.
// - Run-length pictures decode to 8-bit indices. The pixels a stream does
//   not reach (it ends early, skips them with a delta, or runs past the end
//   of a row or of the picture, which stops the decoding) are white, like the
//   paper under them: the palette's first pure white entry, or white added
//   at its end; a full 256-colour table without white makes the picture true
//   colour instead.
// - The alpha channel of a 32-bit or 16-bit picture is not kept: a form is
//   drawn opaque.
// - A bit field narrower than 8 bits fills the high bits of its 8-bit
//   channel (a 5-bit 31 becomes 248), as the screen showed such forms until
//   now; a wider one keeps its 8 highest bits.
BOOL AfxDecodeDib(const BYTE* pInfo, size_t cbInfo, const BYTE* pBits, size_t cbBits, DECODEDDIB& out);

struct DIBLAYOUT;

// The same decoding one row at a time, for a consumer that never needs the
// whole picture at once: a picture stored without compression is decoded
// from the bytes given, which must stay in place while rows are read; a
// run-length one, readable only from its bottom row, is decoded whole when
// opened. The rows are byte for byte those of AfxDecodeDib.
class CDibRows {
public:
    CDibRows();
    ~CDibRows();
    CDibRows(const CDibRows&) = delete;
    CDibRows& operator=(const CDibRows&) = delete;

    // FALSE for whatever AfxDecodeDib refuses.
    BOOL Open(const BYTE* pInfo, size_t cbInfo, const BYTE* pBits, size_t cbBits);

    // As in DECODEDDIB, once opened.
    int Width() const { return m_dib.nWidth; }
    int Height() const { return m_dib.nHeight; }
    int BitsPerIndex() const { return m_dib.nBitsPerIndex; }
    BOOL IsIndexed() const { return m_dib.IsIndexed(); }
    const std::vector<RGBQUAD>& Palette() const { return m_dib.palette; }
    size_t Stride() const { return m_dib.nStride; }

    // Writes every one of the Stride() bytes of row y (0: the top row), y in
    // [0, Height()).
    void ReadRow(int y, BYTE* pOut) const;

    // The whole picture into `out`, its rows first filled with `prefill`;
    // the reader is empty after. FALSE when nothing is open or memory runs out.
    BOOL TakeAll(BYTE prefill, DECODEDDIB& out);

private:
    std::unique_ptr<const DIBLAYOUT> m_pLayout; // null: nothing open
    DECODEDDIB m_dib;               // the picture's shape; its rows only when decoded whole
    const BYTE* m_pBits = nullptr;  // the stored rows; null when decoded whole
    size_t m_nSourceStride = 0;
};
