/*
 * Decodes the two headers of a BMP from raw bytes into plain structs, or answers with an error
 * that carries a kind and a reason text. The file header gives the image offset; the info header
 * is read separately, from the block that follows it. Its first field, the header size, picks the
 * path: 12 goes to ReadCoreHeader, the longer known sizes share one layout for their first 40
 * bytes. Both paths also work out the channel masks and where the colour table starts, so a caller
 * need not know which layout it was. Nothing is kept between calls.
 */
#include "BmpHeader.h"

namespace {

// The bytes 'B' (0x42) and 'M' (0x4D) in file order, read as a little-endian word.
constexpr WORD kSignatureBM = 0x4D42;
constexpr size_t kMaskBytes = 12; // three DWORD masks after a 40-byte header with BI_BITFIELDS

// Colour-space fields of the 124-byte header.
constexpr size_t kV5CSType = 56;
constexpr size_t kV5ProfileData = 112;
constexpr size_t kV5ProfileSize = 116;

// The error converts to either result type, so both readers can return it directly. Only the
// pointer is stored, so the reason must be a string literal or live as long as the result.
BmpHeaderError Invalid(const char* pszReason)
{
    return BmpHeaderError{BmpHeaderError::Kind::invalid, pszReason};
}

// Sizes must match exactly: one between two known headers, such as 64, is refused rather than read
// as the shorter one.
bool IsInfoHeaderSize(DWORD nSize)
{
    return nSize == BITMAPINFOHEADER_SIZE || nSize == BITMAPV2INFOHEADER_SIZE || nSize == BITMAPV3INFOHEADER_SIZE
        || nSize == BITMAPV4HEADER_SIZE || nSize == BITMAPV5HEADER_SIZE;
}

bool BitCountFits(DWORD nCompression, WORD nBits)
{
    switch (nCompression) {
    case BI_RGB: return nBits == 1 || nBits == 2 || nBits == 4 || nBits == 8 || nBits == 16 || nBits == 24 || nBits == 32;
    case BI_BITFIELDS: return nBits == 16 || nBits == 32;
    case BI_RLE8: return nBits == 8;
    case BI_RLE4: return nBits == 4;
    default: return false;
    }
}

// The fixed channels of a plain true-colour picture.
void SetPlainMasks(BmpInfoHeader& header)
{
    // Five bits a channel, with the top bit unused. Pictures of 8 bits or fewer match neither
    // branch and keep masks of 0.
    if (header.nBitCount == 16) {
        header.masks[0] = 0x7C00;
        header.masks[1] = 0x03E0;
        header.masks[2] = 0x001F;
    } else if (header.nBitCount > 16) {
        header.masks[0] = 0x00FF0000;
        header.masks[1] = 0x0000FF00;
        header.masks[2] = 0x000000FF;
    }
}

BmpHeaderResult<BmpInfoHeader> ReadCoreHeader(const BYTE* p, size_t cb)
{
    if (cb < BITMAPCOREHEADER_SIZE)
        return Invalid("intestazione OS/2 più corta dei suoi 12 byte");
    BmpInfoHeader header;
    header.nHeaderSize = BITMAPCOREHEADER_SIZE;
    // The sides are unsigned words here, so 0xFFFF is 65535 and a core bitmap can never be
    // top-down.
    header.nWidth = AfxReadLeWord(p + 4);
    header.nHeight = AfxReadLeWord(p + 6);
    header.nPlanes = AfxReadLeWord(p + 8);
    header.nBitCount = AfxReadLeWord(p + 10);
    if (header.nWidth == 0 || header.nHeight == 0)
        return Invalid("larghezza o altezza 0");
    const WORD nBits = header.nBitCount;
    // Narrower than BitCountFits allows for BI_RGB: 2, 16 and 32 bits are refused with this
    // header.
    if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 24)
        return Invalid("bit per pixel non gestiti");
    SetPlainMasks(header);
    header.nTableOffset = BITMAPCOREHEADER_SIZE;
    header.nEntryBytes = 3;
    return header;
}

} // namespace

BmpHeaderResult<BmpFileHeader> AfxReadBmpFileHeader(const BYTE* p, size_t cb)
{
    if (!p || cb < BITMAPFILEHEADER_SIZE)
        return BmpHeaderError{BmpHeaderError::Kind::shortHeader, "file più corto dei 14 byte di un'intestazione BMP"};
    if (AfxReadLeWord(p) != kSignatureBM)
        return BmpHeaderError{BmpHeaderError::Kind::notBmp, "non è un file BMP (non comincia con \"BM\")"};
    BmpFileHeader header;
    header.nSize = AfxReadLeDword(p + 2);
    header.nOffBits = AfxReadLeDword(p + 10);
    // The least offset accepted is 14 + 12 = 26, which also keeps the subtraction in InfoBlockSize
    // from wrapping below zero. The offset is not compared with cb.
    if (header.nOffBits < BITMAPFILEHEADER_SIZE + BITMAPCOREHEADER_SIZE)
        return Invalid("l'immagine comincia dentro l'intestazione");
    return header;
}

BmpHeaderResult<BmpInfoHeader> AfxReadBmpInfoHeader(const BYTE* p, size_t cb)
{
    if (!p || cb < 4)
        return Invalid("intestazione più corta del suo campo di lunghezza");
    const DWORD nSize = AfxReadLeDword(p);
    if (nSize == BITMAPCOREHEADER_SIZE)
        return ReadCoreHeader(p, cb);
    if (!IsInfoHeaderSize(nSize))
        return Invalid("intestazione di una lunghezza sconosciuta");
    // The shortest size left is 40, so this one check covers the fixed offsets read below, up to
    // byte 39.
    if (cb < nSize)
        return Invalid("intestazione tagliata");

    BmpInfoHeader header;
    header.nHeaderSize = nSize;
    header.nWidth = static_cast<LONG>(AfxReadLeDword(p + 4));
    header.nHeight = static_cast<LONG>(AfxReadLeDword(p + 8));
    header.nPlanes = AfxReadLeWord(p + 12);
    header.nBitCount = AfxReadLeWord(p + 14);
    header.nCompression = AfxReadLeDword(p + 16);
    header.nSizeImage = AfxReadLeDword(p + 20);
    header.nXPelsPerMeter = static_cast<LONG>(AfxReadLeDword(p + 24));
    header.nYPelsPerMeter = static_cast<LONG>(AfxReadLeDword(p + 28));
    header.nClrUsed = AfxReadLeDword(p + 32);
    header.nClrImportant = AfxReadLeDword(p + 36);
    // A negative height passes, since it marks top-down rows; a negative width has no such
    // meaning.
    if (header.nWidth <= 0 || header.nHeight == 0)
        return Invalid("larghezza o altezza 0 o negativa");
    if (!BitCountFits(header.nCompression, header.nBitCount))
        return Invalid("compressione o bit per pixel non gestiti");

    // The masks lie inside the longer headers, after the 40-byte one.
    const bool bOuterMasks = nSize == BITMAPINFOHEADER_SIZE && header.nCompression == BI_BITFIELDS;
    // A 40-byte header with BI_BITFIELDS puts its table at 40 + 12 = 52; a 56-byte one holds its
    // masks inside and stays at 56.
    header.nTableOffset = nSize + (bOuterMasks ? kMaskBytes : 0);
    // Can fail only when the masks lie outside the header, as with 52 against a block of 44 bytes.
    // It must come before the masks are read.
    if (header.nTableOffset > cb)
        return Invalid("manca lo spazio delle maschere di colore");
    if (header.nCompression == BI_BITFIELDS) {
        // Offset 40 serves both cases: just behind a 40-byte header, or the first fields a longer
        // one adds.
        for (size_t i = 0; i < 3; ++i)
            header.masks[i] = AfxReadLeDword(p + BITMAPINFOHEADER_SIZE + 4 * i);
    } else {
        SetPlainMasks(header);
    }
    if (nSize == BITMAPV5HEADER_SIZE) {
        header.nCSType = AfxReadLeDword(p + kV5CSType);
        header.nProfileData = AfxReadLeDword(p + kV5ProfileData);
        header.nProfileSize = AfxReadLeDword(p + kV5ProfileSize);
    }
    return header;
}
