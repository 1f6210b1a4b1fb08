// A device-independent bitmap decoded into plain rows of pixels. No length in
// the bitmap's header is trusted: every read is checked against the sizes of
// the blocks actually given, and the decoded picture has a bounded size.
#pragma once

#include <cstddef>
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
