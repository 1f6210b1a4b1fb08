// The bitmap reader and decoder, and the form drawn as the page's background.
//
// Input: a BMP file. Its last 16 bytes are also the four placement words of
// the form (x, y, width, height: little-endian 32-bit, tenths of a
// millimetre, as the option words give them); a reader never looks at bytes
// after the image, so a real file keeps its picture when they are appended.
//
// Each input is read with CDib::ReadBmp from a file, decoded by the platform
// decoder (the blocks CDib kept, and the file's own blocks as they are, with
// no check of CDib's in front), and drawn by the painter's background step
// into a PDF job and onto a small raster image. Every decoding is done twice,
// with the rows filled with 0x00 and with 0xFF before the pixels are written:
// the two pictures must be equal, so no pixel was left unwritten.
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "platform/drawing/CDC.h"
#include "platform/system/CFile.h"
#include "platform/system/DevMode.h"
#include "platform/drawing/DibCache.h"
#include "platform/drawing/DibDecoder.h"
#include "platform/drawing/Testing.h"
#include "platform/windows/PainterDevice.h"
#include "platform/pdf/PdfDevice.h"
#include "platform/spool/PrinterNames.h"
#include "platform/windows/QtApplication.h"
#include "view/CartaView.h"

namespace {

// Pictures larger than this are not decoded: the decoder takes them (up to
// its own bound), but at a few milliseconds each they would slow the fuzzing
// down without reaching any other code.
constexpr uint64_t MAX_DECODED_PIXELS = uint64_t{1} << 18;
// Nor drawn above this: the PDF image is compressed, the raster one scaled.
constexpr uint64_t MAX_DRAWN_PIXELS = uint64_t{1} << 16;

uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The pixels the info block's header claims, read as the decoder reads it.
uint64_t ClaimedPixels(const uint8_t* pInfo, size_t cbInfo)
{
    if (cbInfo < 12)
        return 0;
    if (Le32(pInfo) == 12)
        return uint64_t{static_cast<uint16_t>(pInfo[4] | pInfo[5] << 8)} *
               static_cast<uint16_t>(pInfo[6] | pInfo[7] << 8);
    if (cbInfo < 16)
        return 0;
    const auto w = static_cast<int64_t>(static_cast<int32_t>(Le32(pInfo + 4)));
    const auto h = static_cast<int64_t>(static_cast<int32_t>(Le32(pInfo + 8)));
    return static_cast<uint64_t>(w < 0 ? -w : w) * static_cast<uint64_t>(h < 0 ? -h : h);
}

// What every decoded picture promises. The checks of every pixel are not
// coverage to the fuzzer: only the code under test is.
FUZZ_NO_COVERAGE void CheckDecoded(const DECODEDDIB& d)
{
    FUZZ_CHECK(d.nWidth > 0 && d.nHeight > 0);
    FUZZ_CHECK(d.nBitsPerIndex == 0 || d.nBitsPerIndex == 1 || d.nBitsPerIndex == 2 || d.nBitsPerIndex == 4 ||
               d.nBitsPerIndex == 8);
    const size_t nWidth = static_cast<size_t>(d.nWidth);
    const size_t nStride = d.IsIndexed() ? (nWidth * static_cast<size_t>(d.nBitsPerIndex) + 7) / 8 : nWidth * 3;
    FUZZ_CHECK(d.nStride == nStride);
    FUZZ_CHECK(d.rows.size() / d.nStride == static_cast<size_t>(d.nHeight) && d.rows.size() % d.nStride == 0);
    FUZZ_CHECK(d.rows.size() <= DIB_MAX_DECODED_BYTES);
    if (!d.IsIndexed()) {
        FUZZ_CHECK(d.palette.empty());
        return;
    }
    const size_t nColors = d.palette.size();
    FUZZ_CHECK(nColors >= 1 && nColors <= (size_t{1} << d.nBitsPerIndex));
    for (const RGBQUAD& q : d.palette)
        FUZZ_CHECK(q.rgbReserved == 0);
    const int nBits = d.nBitsPerIndex;
    const size_t nPixelBits = nWidth * static_cast<size_t>(nBits);
    for (int y = 0; y < d.nHeight; ++y) {
        const BYTE* row = d.Row(y);
        if (nBits == 8) {
            for (size_t x = 0; x < nWidth; ++x)
                FUZZ_CHECK(row[x] < nColors);
            continue;
        }
        for (size_t x = 0; x < nWidth; ++x) {
            const size_t bit = x * static_cast<size_t>(nBits);
            const unsigned index = (row[bit / 8] >> (8 - nBits - static_cast<int>(bit % 8))) & ((1u << nBits) - 1);
            FUZZ_CHECK(index < nColors);
        }
        // Bits past the last pixel are 0.
        if (const unsigned tail = static_cast<unsigned>(nPixelBits % 8); tail != 0)
            FUZZ_CHECK((row[d.nStride - 1] & (0xFFu >> tail)) == 0);
    }
}

FUZZ_NO_COVERAGE bool Same(const DECODEDDIB& a, const DECODEDDIB& b)
{
    return a.nWidth == b.nWidth && a.nHeight == b.nHeight && a.nBitsPerIndex == b.nBitsPerIndex &&
           a.nStride == b.nStride && a.rows == b.rows && a.palette.size() == b.palette.size() &&
           (a.palette.empty() ||
            std::memcmp(a.palette.data(), b.palette.data(), a.palette.size() * sizeof(RGBQUAD)) == 0);
}

// Decodes the blocks twice, with each prefill; both must agree. Returns
// whether they decoded, the picture in `out`.
bool DecodeBothWays(const BYTE* pInfo, size_t cbInfo, const BYTE* pBits, size_t cbBits, DECODEDDIB& out)
{
    if (ClaimedPixels(pInfo, cbInfo) > MAX_DECODED_PIXELS) {
        // Only a picture the decoder must refuse before allocating is tried.
        if (ClaimedPixels(pInfo, cbInfo) / 8 > DIB_MAX_DECODED_BYTES) {
            FUZZ_CHECK(!AfxDecodeDib(pInfo, cbInfo, pBits, cbBits, out));
            FUZZ_CHECK(out.rows.empty() && out.palette.empty() && out.nWidth == 0);
        }
        return false;
    }
    DECODEDDIB other;
    const BOOL bDecoded = AfxDecodeDibWithPrefill(pInfo, cbInfo, pBits, cbBits, 0x00, out);
    const BOOL bOther = AfxDecodeDibWithPrefill(pInfo, cbInfo, pBits, cbBits, 0xFF, other);
    FUZZ_CHECK(bDecoded == bOther);
    if (!bDecoded) {
        FUZZ_CHECK(out.rows.empty() && out.palette.empty() && out.nWidth == 0 && out.nStride == 0);
        return false;
    }
    CheckDecoded(out);
    FUZZ_CHECK(Same(out, other)); // a pixel left unwritten shows the prefill
    return true;
}

void DrawIntoPdf(CCartaView& view)
{
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmCopies = 1;
    dm.dmFields = DM_ORIENTATION | DM_COPIES;
    CDC dc;
    FUZZ_CHECK(dc.CreateDC(nullptr, LUMO_PDF_PRINTER, nullptr, &dm));
    static const std::string strOutput = fuzz::WorkDir() + "/form.pdf";
    DOCINFOA di{sizeof(DOCINFOA), "form", strOutput.c_str(), nullptr, 0};
    FUZZ_CHECK(dc.StartDoc(&di) > 0);
    FUZZ_CHECK(dc.StartPage() > 0);
    view.DrawBackground(&dc);
    FUZZ_CHECK(dc.EndPage() > 0);
    FUZZ_CHECK(dc.EndDoc() > 0);
}

void DrawOntoRaster(CCartaView& view)
{
    QImage image(24, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        CDC dc;
        dc.Attach(AfxCreatePainterDC(&painter, 96, 96, QSizeF(24, 32), DT_RASPRINTER));
        view.DrawBackground(&dc);
    }
    painter.end();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateEnvironment();
    AfxEnsureQtApplication();
    // Printer contexts are PDF devices, as the program's start makes them.
    AfxUsePdfDevices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file's own blocks, as the decoder would be handed them by anyone.
    if (size >= 14) {
        const size_t nOffBits = Le32(data + 10);
        const size_t nInfoEnd = std::min(std::max<size_t>(nOffBits, 14), size);
        DECODEDDIB raw;
        DecodeBothWays(data + 14, nInfoEnd - 14, data + nInfoEnd, size - nInfoEnd, raw);
    }

    static const std::string strPath = fuzz::WorkDir() + "/form.bmp";
    fuzz::WriteFile("form.bmp", data, size);
    CCartaView view;
    CFile file;
    FUZZ_CHECK(file.Open(strPath.c_str(), CFile::modeRead));
    if (!view.m_dib.ReadBmp(&file)) {
        FUZZ_CHECK(view.m_dib.IsEmpty() && view.m_dib.GetBits() == nullptr && view.m_dib.GetPalette() == nullptr);
        return 0;
    }
    CDib& dib = view.m_dib;
    FUZZ_CHECK(!dib.IsEmpty() && dib.GetBits() != nullptr && dib.GetInfoSize() >= 40);
    // The colour table the palette was built from lies inside the info block.
    FUZZ_CHECK(dib.GetColorCount() >= 0);
    FUZZ_CHECK(dib.GetColors() >= dib.GetInfoBytes() &&
               dib.GetColors() + 4 * static_cast<size_t>(dib.GetColorCount()) <= dib.GetInfoBytes() + dib.GetInfoSize());
    const CSize pixels = dib.GetPixelSize();
    FUZZ_CHECK(pixels.cx > 0 && pixels.cy != 0);

    DECODEDDIB decoded;
    const bool bDecoded = DecodeBothWays(dib.GetInfoBytes(), dib.GetInfoSize(), dib.GetBits(), dib.GetImageSize(), decoded);
    // A bitmap kept is one every device draws: the decoder takes it.
    FUZZ_CHECK(bDecoded || ClaimedPixels(dib.GetInfoBytes(), dib.GetInfoSize()) > MAX_DECODED_PIXELS);
    if (bDecoded) {
        FUZZ_CHECK(decoded.nWidth == pixels.cx && decoded.nHeight == (pixels.cy < 0 ? -LONGLONG{pixels.cy} : pixels.cy));
        // The cache gives the same picture, and the same object while the bytes stay.
        const auto cached = AfxDecodedDibFor(dib.GetInfoBytes(), dib.GetInfoSize(), dib.GetBits(), dib.GetImageSize());
        FUZZ_CHECK(cached && Same(*cached, decoded));
        FUZZ_CHECK(AfxDecodedDibFor(dib.GetInfoBytes(), dib.GetInfoSize(), dib.GetBits(), dib.GetImageSize()) == cached);
    }
    if (ClaimedPixels(dib.GetInfoBytes(), dib.GetInfoSize()) > MAX_DRAWN_PIXELS)
        return 0;

    // Placement words from the input's last 16 bytes.
    if (size >= 16) {
        const uint8_t* words = data + size - 16;
        view.m_nBmpX = static_cast<int>(Le32(words));
        view.m_nBmpY = static_cast<int>(Le32(words + 4));
        view.m_nBmpCx = static_cast<int>(Le32(words + 8));
        view.m_nBmpCy = static_cast<int>(Le32(words + 12));
    }
    DrawIntoPdf(view);
    DrawOntoRaster(view);
    return 0;
}
