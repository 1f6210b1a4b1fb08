#include "Dib.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "../platform/drawing/BmpHeader.h"
#include "../platform/drawing/DibDecoder.h"
#include "../platform/framework/MessageBox.h"

namespace {

constexpr DWORD kMaxIndexed = 256;  // colour-table entries an image of 8 bits or fewer can use
constexpr WORD kPaletteVersion = 0x300;
// The longest info block kept: any header with its masks and a full colour
// table, with room to spare. Whatever a file puts between that and its
// pixels is skipped, not read: a sparse gigabyte there costs nothing.
constexpr DWORD kMaxInfoBlock = 64 * 1024;
// The most bytes past its rows that an uncompressed image keeps when its
// header says it is longer: beyond that only the rows are read.
constexpr ULONGLONG kMaxUnusedImage = 64 * 1024;

// Colour-space fields of the 124-byte header.
constexpr size_t kV5CSType = 56;
constexpr size_t kV5ProfileData = 112;
constexpr size_t kV5ProfileSize = 116;
constexpr DWORD kLcsSRGB = 0x73524742;          // 'sRGB'
constexpr DWORD kProfileLinked = 0x4C494E4B;    // 'LINK'
constexpr DWORD kProfileEmbedded = 0x4D424544;  // 'MBED'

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

// Colour-table entries implied by the bit count when biClrUsed is 0: every
// index the pixels can hold has its colour in the file.
DWORD ColorsForBitCount(WORD nBitCount)
{
    switch (nBitCount) {
    case 1: return 2;
    case 2: return 4;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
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
        m_nBitsId = AfxNewBitmapId();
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
    case Outcome::noColorTable:
        lpszMessage = "Invalid bitmap file";
        strReason = ColorTableText();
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
    BYTE fileHeaderBytes[BITMAPFILEHEADER_SIZE];
    const UINT nRead = file.Read(fileHeaderBytes, BITMAPFILEHEADER_SIZE);
    const auto fileHeader = AfxReadBmpFileHeader(fileHeaderBytes, nRead);
    if (!fileHeader) {
        const BmpHeaderError::Kind kind = fileHeader.Error().kind;
        return kind == BmpHeaderError::Kind::shortHeader ? Outcome::shortHeader
             : kind == BmpHeaderError::Kind::notBmp      ? Outcome::notBmp
                                                         : Outcome::invalid;
    }
    const DWORD nBlockSize = fileHeader->InfoBlockSize();

    // What the file really holds bounds every allocation. Asking for the
    // position does not move it: reading goes forward only.
    const ULONGLONG nPosition = file.Seek(0, CFile::current);
    const ULONGLONG nLength = file.GetLength();
    const ULONGLONG nLeft = nLength > nPosition ? nLength - nPosition : 0;
    if (nBlockSize > nLeft)
        return Outcome::cutShort; // the info block is cut short

    Outcome outcome = ReadInfoBlock(file, std::min(nBlockSize, kMaxInfoBlock));
    if (outcome == Outcome::loaded)
        outcome = ReadInfoHeader();
    if (outcome != Outcome::loaded)
        return outcome;
    DropProfileOutsideBlock();

    CountColors(m_header.nBitCount);
    if (!MeasureImage(nLeft - nBlockSize))
        return Outcome::imageBeyondFile;
    // A picture no device could draw is refused before its pixels are read.
    if (AfxDibLimitPassed(m_pInfo.get(), m_nInfoSize) != DIBLIMIT::none)
        return Outcome::tooLarge;

    if (nBlockSize > kMaxInfoBlock)
        file.Seek(static_cast<LONGLONG>(nBlockSize - kMaxInfoBlock), CFile::current);
    // Every byte is read into: none is written first.
    m_pBits = std::make_unique_for_overwrite<BYTE[]>(m_nImageSize);
    if (file.Read(m_pBits.get(), m_nImageSize) < m_nImageSize)
        return Outcome::cutShort; // the file shrank since it was measured
    return Outcome::loaded;
}

// The colours the header announces and those the file holds.
CString CDib::ColorTableText() const
{
    const DWORD nPresent = static_cast<DWORD>((m_nInfoSize - std::min<size_t>(m_header.nTableOffset, m_nInfoSize)) /
                                              m_header.nEntryBytes);
    return "tavolozza dei colori mancante o incompleta: l'intestazione annuncia " +
           std::to_string(AnnouncedColors()) + " colori, il file ne contiene " + std::to_string(nPresent);
}

// The size of the picture held and the bound it goes past.
CString CDib::LimitText() const
{
    const std::string strSize = std::to_string(m_header.nWidth) + " x " + std::to_string(m_header.Rows())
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

// The header, read once; an OS/2 core header is first made the equivalent
// 40-byte one, so that everything downstream sees one layout.
CDib::Outcome CDib::ReadInfoHeader()
{
    auto header = AfxReadBmpInfoHeader(m_pInfo.get(), m_nInfoSize);
    if (header && header->IsCore()) {
        if (!ConvertCoreHeader(*header)) {
            m_header = *header;
            return Outcome::noColorTable;
        }
        header = AfxReadBmpInfoHeader(m_pInfo.get(), m_nInfoSize);
    }
    if (!header)
        return Outcome::invalid;
    m_header = *header;
    return CheckInfoHeader();
}

// The 40-byte header and a 4-byte colour table in place of the core ones;
// FALSE when the block does not hold the whole table.
BOOL CDib::ConvertCoreHeader(const BmpInfoHeader& core)
{
    const BYTE* pCore = m_pInfo.get();
    const DWORD nColors = ColorsForBitCount(core.nBitCount);
    if (BITMAPCOREHEADER_SIZE + 3 * nColors > m_nInfoSize)
        return FALSE;

    const DWORD nInfoSize = BITMAPINFOHEADER_SIZE + 4 * nColors;
    auto pInfo = std::make_unique<BYTE[]>(nInfoSize); // zeroed: compression, sizes, resolutions, counts
    WriteDword(pInfo.get(), BITMAPINFOHEADER_SIZE);
    WriteDword(pInfo.get() + 4, static_cast<DWORD>(core.nWidth));
    WriteDword(pInfo.get() + 8, static_cast<DWORD>(core.nHeight));
    WriteWord(pInfo.get() + 12, core.nPlanes);
    WriteWord(pInfo.get() + 14, core.nBitCount);
    for (DWORD i = 0; i < nColors; ++i)
        std::copy_n(pCore + BITMAPCOREHEADER_SIZE + 3 * i, 3, pInfo.get() + BITMAPINFOHEADER_SIZE + 4 * i);
    m_pInfo = std::move(pInfo);
    m_nInfoSize = nInfoSize;
    return TRUE;
}

// What this class asks beyond a readable header: run-length images are
// bottom-up only, and the colour table announced lies whole in the block.
CDib::Outcome CDib::CheckInfoHeader() const
{
    if (m_header.IsRunLength() && m_header.IsTopDown())
        return Outcome::invalid;
    const DWORD nEntries = AnnouncedColors();
    if (m_header.nBitCount <= 8 && nEntries > kMaxIndexed)
        return Outcome::invalid;
    if (nEntries > (m_nInfoSize - m_header.nTableOffset) / sizeof(RGBQUAD))
        return Outcome::noColorTable;
    return Outcome::loaded;
}

DWORD CDib::AnnouncedColors() const
{
    return m_header.nClrUsed != 0 ? m_header.nClrUsed : ColorsForBitCount(m_header.nBitCount);
}

// A colour profile stored after the image is not kept; the header must then
// not point at it, or a consumer of the block would read past it.
void CDib::DropProfileOutsideBlock()
{
    if (m_header.nHeaderSize != BITMAPV5HEADER_SIZE)
        return;
    if (m_header.nCSType != kProfileLinked && m_header.nCSType != kProfileEmbedded)
        return;
    const ULONGLONG nEnd = static_cast<ULONGLONG>(m_header.nProfileData) + m_header.nProfileSize;
    if (nEnd <= m_nInfoSize)
        return;
    BYTE* p = m_pInfo.get();
    WriteDword(p + kV5CSType, kLcsSRGB);
    WriteDword(p + kV5ProfileData, 0);
    WriteDword(p + kV5ProfileSize, 0);
    m_header.nCSType = kLcsSRGB;
    m_header.nProfileData = 0;
    m_header.nProfileSize = 0;
}

BOOL CDib::MeasureImage(ULONGLONG nAvailable)
{
    m_pColors = m_pInfo.get() + m_header.nTableOffset;
    m_nImageSize = 0;

    ULONGLONG nSize = m_header.nSizeImage;
    if (m_header.IsRunLength()) {
        // Only the header can say how long a run-length image is.
        if (nSize == 0)
            return FALSE;
    } else {
        // 64-bit and with |biHeight|: no product can wrap, a top-down image
        // measures like any other.
        const ULONGLONG nRowBytes = (static_cast<ULONGLONG>(m_header.nWidth) * m_header.nBitCount + 31) / 32 * 4;
        const ULONGLONG nRows = m_header.Rows();
        if (nRowBytes == 0 || nRows > nAvailable / nRowBytes)
            return FALSE;
        // A biSizeImage short of the rows would let the drawing read past the
        // bits. One far past them, though the file holds it, would have bytes
        // read that nothing uses: only the rows are read then.
        const ULONGLONG nRowsSize = nRowBytes * nRows;
        if (nSize > nAvailable)
            return FALSE;
        nSize = nSize > nRowsSize && nSize - nRowsSize <= kMaxUnusedImage ? nSize : nRowsSize;
    }
    if (nSize > nAvailable || nSize > 0xFFFFFFFFu)
        return FALSE;
    m_nImageSize = static_cast<DWORD>(nSize);
    return TRUE;
}

void CDib::CountColors(WORD nBitCount)
{
    if (m_header.nClrUsed != 0)
        m_nColors = static_cast<int>(m_header.nClrUsed);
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
    m_header = BmpInfoHeader{};
    m_nBitsId = 0;
}

CSize CDib::GetPixelSize() const
{
    if (!m_pInfo)
        return CSize(0, 0);
    return CSize(m_header.nWidth, m_header.nHeight);
}

CSize CDib::GetPelsPerMeter() const
{
    if (!m_pInfo)
        return CSize(0, 0);
    return CSize(m_header.nXPelsPerMeter, m_header.nYPelsPerMeter);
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
                       m_nImageSize, GetInfo(), m_nInfoSize, DIB_RGB_COLORS, SRCCOPY, m_nBitsId);
    return TRUE;
}
