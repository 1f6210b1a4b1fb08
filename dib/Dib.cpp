#include "Dib.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "../platform/DibDecoder.h"
#include "../platform/MessageBox.h"

namespace {

constexpr WORD kSignatureBM = 0x4D42;
constexpr DWORD kMaskBytes = 12;    // three DWORD masks after a 40-byte header with BI_BITFIELDS
constexpr DWORD kMaxIndexed = 256;  // colour-table entries an image of 8 bits or fewer can use
constexpr WORD kPaletteVersion = 0x300;

// Colour-space fields of the 124-byte header.
constexpr size_t kV5CSType = 56;
constexpr size_t kV5ProfileData = 112; // offset of the profile from the start of the header
constexpr size_t kV5ProfileSize = 116;
constexpr DWORD kLcsSRGB = 0x73524742;          // 'sRGB'
constexpr DWORD kProfileLinked = 0x4C494E4B;    // 'LINK'
constexpr DWORD kProfileEmbedded = 0x4D424544;  // 'MBED'

// The file is little-endian whatever the host is.
WORD ReadWord(const BYTE* p)
{
    return static_cast<WORD>(p[0] | p[1] << 8);
}

DWORD ReadDword(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16
        | static_cast<DWORD>(p[3]) << 24;
}

void WriteWord(BYTE* p, WORD n)
{
    p[0] = static_cast<BYTE>(n);
    p[1] = static_cast<BYTE>(n >> 8);
}

void WriteDword(BYTE* p, DWORD n)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(n >> (8 * i));
}

bool IsInfoHeaderSize(DWORD nSize)
{
    return nSize == BITMAPINFOHEADER_SIZE || nSize == BITMAPV2INFOHEADER_SIZE || nSize == BITMAPV3INFOHEADER_SIZE
        || nSize == BITMAPV4HEADER_SIZE || nSize == BITMAPV5HEADER_SIZE;
}

// Colour-table entries implied by the bit count when biClrUsed is 0.
DWORD ColorsForBitCount(WORD nBitCount)
{
    switch (nBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

bool IsCompressed(DWORD nCompression)
{
    return nCompression == BI_RLE8 || nCompression == BI_RLE4;
}

struct OperatorDelete {
    void operator()(void* p) const { ::operator delete(p); }
};

} // namespace

CDib::~CDib()
{
    Clear();
}

BOOL CDib::ReadBmp(CFile* pFile)
{
    Clear();
    Outcome outcome = Outcome::shortHeader;
    CString strReason;
    try {
        if (pFile)
            outcome = Load(*pFile);
    } catch (const CFileException& e) {
        outcome = Outcome::readError;
        strReason = e.GetErrorMessage();
    } catch (const std::bad_alloc&) {
        outcome = Outcome::readError;
        strReason = std::strerror(ENOMEM);
    }

    LPCSTR lpszMessage = nullptr;
    switch (outcome) {
    case Outcome::loaded:
        BuildPalette();
        return TRUE;
    case Outcome::shortHeader:
        lpszMessage = "read error 1";
        strReason = "file più corto dei 14 byte di un'intestazione BMP";
        break;
    case Outcome::notBmp:
        lpszMessage = "Invalid bitmap file";
        strReason = "non è un file BMP (non comincia con \"BM\")";
        break;
    case Outcome::invalid:
        lpszMessage = "Invalid bitmap file";
        strReason = "intestazione BMP non valida o di un tipo non gestito";
        break;
    case Outcome::imageBeyondFile:
        lpszMessage = "Invalid bitmap file";
        strReason = "il file finisce prima dell'immagine che l'intestazione annuncia";
        break;
    case Outcome::cutShort:
        lpszMessage = "Read error 1";
        strReason = "il file finisce prima dell'intestazione che annuncia";
        break;
    case Outcome::readError: lpszMessage = "Read error 1"; break;
    case Outcome::tooLarge:
        lpszMessage = "bitmap troppo grande";
        strReason = LimitText();
        break;
    }
    // Nothing half-read is ever kept, so nothing uninitialised can be drawn.
    Clear();
    const CString strPath = pFile ? pFile->GetFilePath() : CString();
    AfxMessageBox(CString(lpszMessage) + ": " + (strPath.IsEmpty() ? CString() : strPath + ": ") + strReason);
    return FALSE;
}

CDib::Outcome CDib::Load(CFile& file)
{
    BYTE fileHeader[BITMAPFILEHEADER_SIZE];
    if (file.Read(fileHeader, BITMAPFILEHEADER_SIZE) < BITMAPFILEHEADER_SIZE)
        return Outcome::shortHeader;
    if (ReadWord(fileHeader) != kSignatureBM)
        return Outcome::notBmp;
    const DWORD bfOffBits = ReadDword(fileHeader + 10);
    if (bfOffBits < BITMAPFILEHEADER_SIZE + BITMAPCOREHEADER_SIZE)
        return Outcome::invalid;
    const DWORD nBlockSize = bfOffBits - BITMAPFILEHEADER_SIZE;

    // What the file really holds bounds every allocation. Asking for the
    // position does not move it: reading stays strictly in sequence.
    const ULONGLONG nPosition = file.Seek(0, CFile::current);
    const ULONGLONG nLength = file.GetLength();
    const ULONGLONG nLeft = nLength > nPosition ? nLength - nPosition : 0;
    if (nBlockSize > nLeft)
        return Outcome::cutShort; // the info block is cut short

    Outcome outcome = ReadInfoBlock(file, nBlockSize);
    if (outcome == Outcome::loaded && ReadDword(m_pInfo.get()) == BITMAPCOREHEADER_SIZE)
        outcome = ConvertCoreHeader();
    if (outcome == Outcome::loaded)
        outcome = CheckInfoHeader();
    if (outcome != Outcome::loaded)
        return outcome;
    DropProfileOutsideBlock();

    CountColors(Header().biBitCount);
    if (!MeasureImage(nLeft - nBlockSize))
        return Outcome::imageBeyondFile;
    // A picture no device could draw is refused before its pixels are read.
    if (AfxDibLimitPassed(m_pInfo.get(), m_nInfoSize) != DIBLIMIT::none)
        return Outcome::tooLarge;

    m_pBits = std::make_unique<BYTE[]>(m_nImageSize);
    if (file.Read(m_pBits.get(), m_nImageSize) < m_nImageSize)
        return Outcome::cutShort; // the file shrank since it was measured
    return Outcome::loaded;
}

// The size of the picture held and the bound it goes past.
CString CDib::LimitText() const
{
    const BITMAPINFOHEADER header = Header();
    const LONGLONG nHeight = header.biHeight;
    const std::string strSize = std::to_string(header.biWidth) + " x " + std::to_string(nHeight < 0 ? -nHeight : nHeight)
                                + " pixel, oltre il limite di ";
    if (AfxDibLimitPassed(m_pInfo.get(), m_nInfoSize) == DIBLIMIT::side)
        return strSize + std::to_string(DIB_MAX_SIDE) + " pixel per lato";
    return strSize + std::to_string(DIB_MAX_DECODED_BYTES >> 20) + " MB di immagine decodificata";
}

CDib::Outcome CDib::ReadInfoBlock(CFile& file, DWORD nBlockSize)
{
    m_pInfo = std::make_unique<BYTE[]>(nBlockSize);
    m_nInfoSize = nBlockSize;
    if (file.Read(m_pInfo.get(), nBlockSize) < nBlockSize)
        return Outcome::cutShort;
    return Outcome::loaded;
}

// An OS/2 core header becomes the equivalent 40-byte header with a 4-byte
// colour table, so that everything downstream sees one layout.
CDib::Outcome CDib::ConvertCoreHeader()
{
    const BYTE* pCore = m_pInfo.get();
    const WORD nWidth = ReadWord(pCore + 4);
    const WORD nHeight = ReadWord(pCore + 6);
    const WORD nPlanes = ReadWord(pCore + 8);
    const WORD nBitCount = ReadWord(pCore + 10);
    if (nWidth == 0 || nHeight == 0)
        return Outcome::invalid;
    if (nBitCount != 1 && nBitCount != 4 && nBitCount != 8 && nBitCount != 24)
        return Outcome::invalid;
    const DWORD nColors = ColorsForBitCount(nBitCount);
    if (BITMAPCOREHEADER_SIZE + 3 * nColors > m_nInfoSize)
        return Outcome::invalid;

    const DWORD nInfoSize = BITMAPINFOHEADER_SIZE + 4 * nColors;
    auto pInfo = std::make_unique<BYTE[]>(nInfoSize); // zeroed: compression, sizes, resolutions, counts
    WriteDword(pInfo.get(), BITMAPINFOHEADER_SIZE);
    WriteDword(pInfo.get() + 4, nWidth);
    WriteDword(pInfo.get() + 8, nHeight);
    WriteWord(pInfo.get() + 12, nPlanes);
    WriteWord(pInfo.get() + 14, nBitCount);
    for (DWORD i = 0; i < nColors; ++i)
        std::copy_n(pCore + BITMAPCOREHEADER_SIZE + 3 * i, 3, pInfo.get() + BITMAPINFOHEADER_SIZE + 4 * i);
    m_pInfo = std::move(pInfo);
    m_nInfoSize = nInfoSize;
    return Outcome::loaded;
}

// Refuses every header whose fields cannot describe an image held in the block.
CDib::Outcome CDib::CheckInfoHeader() const
{
    const DWORD biSize = ReadDword(m_pInfo.get());
    if (!IsInfoHeaderSize(biSize) || biSize > m_nInfoSize)
        return Outcome::invalid;
    const BITMAPINFOHEADER header = Header();
    if (header.biWidth <= 0 || header.biHeight == 0)
        return Outcome::invalid;

    const WORD nBits = header.biBitCount;
    bool bBitsFit = false;
    switch (header.biCompression) {
    case BI_RGB:
        bBitsFit = nBits == 1 || nBits == 2 || nBits == 4 || nBits == 8 || nBits == 16 || nBits == 24 || nBits == 32;
        break;
    case BI_BITFIELDS: bBitsFit = nBits == 16 || nBits == 32; break;
    // Run-length images are bottom-up only.
    case BI_RLE8: bBitsFit = nBits == 8 && header.biHeight > 0; break;
    case BI_RLE4: bBitsFit = nBits == 4 && header.biHeight > 0; break;
    default: break; // JPEG, PNG and the rest are no device-independent bitmap we can measure
    }
    if (!bBitsFit)
        return Outcome::invalid;

    const DWORD nTableOffset = ColorTableOffset();
    if (nTableOffset > m_nInfoSize)
        return Outcome::invalid; // no room for the masks
    const DWORD nEntries = header.biClrUsed != 0 ? header.biClrUsed : ColorsForBitCount(nBits);
    if (nBits <= 8 && nEntries > kMaxIndexed)
        return Outcome::invalid;
    if (nEntries > (m_nInfoSize - nTableOffset) / sizeof(RGBQUAD))
        return Outcome::invalid;
    return Outcome::loaded;
}

// A colour profile stored after the image is not kept; the header must then
// not point at it, or a consumer of the block would read past it.
void CDib::DropProfileOutsideBlock()
{
    BYTE* p = m_pInfo.get();
    if (ReadDword(p) != BITMAPV5HEADER_SIZE)
        return;
    const DWORD nCSType = ReadDword(p + kV5CSType);
    if (nCSType != kProfileLinked && nCSType != kProfileEmbedded)
        return;
    const ULONGLONG nEnd = static_cast<ULONGLONG>(ReadDword(p + kV5ProfileData)) + ReadDword(p + kV5ProfileSize);
    if (nEnd <= m_nInfoSize)
        return;
    WriteDword(p + kV5CSType, kLcsSRGB);
    WriteDword(p + kV5ProfileData, 0);
    WriteDword(p + kV5ProfileSize, 0);
}

BITMAPINFOHEADER CDib::Header() const
{
    const BYTE* p = m_pInfo.get();
    BITMAPINFOHEADER header{};
    header.biSize = ReadDword(p);
    header.biWidth = static_cast<LONG>(ReadDword(p + 4));
    header.biHeight = static_cast<LONG>(ReadDword(p + 8));
    header.biPlanes = ReadWord(p + 12);
    header.biBitCount = ReadWord(p + 14);
    header.biCompression = ReadDword(p + 16);
    header.biSizeImage = ReadDword(p + 20);
    header.biXPelsPerMeter = static_cast<LONG>(ReadDword(p + 24));
    header.biYPelsPerMeter = static_cast<LONG>(ReadDword(p + 28));
    header.biClrUsed = ReadDword(p + 32);
    header.biClrImportant = ReadDword(p + 36);
    return header;
}

// The colour table follows the header as long as the file wrote it, and the
// masks a 40-byte header leaves outside itself.
DWORD CDib::ColorTableOffset() const
{
    const DWORD biSize = ReadDword(m_pInfo.get());
    const bool bOuterMasks = biSize == BITMAPINFOHEADER_SIZE && ReadDword(m_pInfo.get() + 16) == BI_BITFIELDS;
    return biSize + (bOuterMasks ? kMaskBytes : 0);
}

BOOL CDib::MeasureImage(ULONGLONG nAvailable)
{
    const BITMAPINFOHEADER header = Header();
    m_pColors = m_pInfo.get() + ColorTableOffset();
    m_nImageSize = 0;

    ULONGLONG nSize = header.biSizeImage;
    if (IsCompressed(header.biCompression)) {
        // Only the header can say how long a run-length image is.
        if (nSize == 0)
            return FALSE;
    } else {
        // 64-bit and with |biHeight|: no product can wrap, a top-down image
        // measures like any other.
        const ULONGLONG nRowBytes = (static_cast<ULONGLONG>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
        const LONGLONG nSignedRows = header.biHeight;
        const ULONGLONG nRows = static_cast<ULONGLONG>(nSignedRows < 0 ? -nSignedRows : nSignedRows);
        if (nRowBytes == 0 || nRows > nAvailable / nRowBytes)
            return FALSE;
        // A biSizeImage short of the rows would let the drawing read past the bits.
        nSize = std::max(nSize, nRowBytes * nRows);
    }
    if (nSize > nAvailable || nSize > 0xFFFFFFFFu)
        return FALSE;
    m_nImageSize = static_cast<DWORD>(nSize);
    return TRUE;
}

void CDib::CountColors(WORD nBitCount)
{
    const DWORD biClrUsed = m_pInfo ? ReadDword(m_pInfo.get() + 32) : 0;
    if (biClrUsed != 0)
        m_nColors = static_cast<int>(biClrUsed);
    else if (const DWORD nColors = ColorsForBitCount(nBitCount); nColors != 0)
        m_nColors = static_cast<int>(nColors);
}

BOOL CDib::BuildPalette()
{
    if (m_nColors <= 0 || !m_pColors)
        return FALSE;
    if (m_hPal) {
        DeleteObject(m_hPal);
        m_hPal = nullptr;
    }
    const WORD nEntries = static_cast<WORD>(std::min(m_nColors, 0xFFFF));
    const size_t nBytes = offsetof(LOGPALETTE, palPalEntry) + nEntries * sizeof(PALETTEENTRY);
    const std::unique_ptr<void, OperatorDelete> storage(::operator new(nBytes));
    auto* pLogPal = static_cast<LOGPALETTE*>(storage.get());
    pLogPal->palVersion = kPaletteVersion;
    pLogPal->palNumEntries = nEntries;
    PALETTEENTRY* pEntries = pLogPal->palPalEntry;
    for (WORD i = 0; i < nEntries; ++i) {
        const BYTE* pQuad = m_pColors + 4 * static_cast<size_t>(i);
        pEntries[i] = PALETTEENTRY{pQuad[2], pQuad[1], pQuad[0], 0};
    }
    m_hPal = CreatePalette(pLogPal);
    return TRUE;
}

void CDib::Clear()
{
    if (m_hPal)
        DeleteObject(m_hPal);
    m_hPal = nullptr;
    m_pColors = nullptr;
    m_pBits.reset();
    m_pInfo.reset();
    m_nInfoSize = 0;
    m_nImageSize = 0;
    m_nColors = 0;
}

CSize CDib::GetPixelSize() const
{
    if (!m_pInfo)
        return CSize(0, 0);
    const BITMAPINFOHEADER header = Header();
    return CSize(header.biWidth, header.biHeight);
}

CSize CDib::GetPelsPerMeter() const
{
    if (!m_pInfo)
        return CSize(0, 0);
    const BITMAPINFOHEADER header = Header();
    return CSize(header.biXPelsPerMeter, header.biYPelsPerMeter);
}

UINT CDib::SelectAndRealize(CDC* pDC, BOOL bBackground)
{
    if (!m_hPal)
        return 0;
    pDC->SelectPalette(m_hPal, bBackground);
    return pDC->RealizePalette();
}

BOOL CDib::DrawStretched(CDC* pDC, CPoint ptOrigin, CSize size)
{
    if (IsEmpty())
        return FALSE;
    if (m_hPal)
        pDC->SelectPalette(m_hPal, TRUE);
    // The whole picture, top-down ones included: its rows, not their order.
    const CSize pixels = GetPixelSize();
    const LONG nRows = pixels.cy < 0 ? -pixels.cy : pixels.cy;
    pDC->StretchDIBits(ptOrigin.x, ptOrigin.y, size.cx, size.cy, 0, 0, pixels.cx, nRows, m_pBits.get(),
                       m_nImageSize, GetInfo(), m_nInfoSize, DIB_RGB_COLORS, SRCCOPY);
    return TRUE;
}
