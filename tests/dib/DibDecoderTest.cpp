// The bitmap decoder on small pictures made by hand: every bit depth,
// compression and row order gives exactly the pixels its bytes say; what it
// cannot decode it refuses; what a stream leaves out is white.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "BmpWriter.h"
#include "DecodedPixels.h"
#include "TestSupport.h"
#include "dib/Dib.h"
#include "platform/drawing/CDC.h"
#include "platform/windows/PainterDevice.h"
#include "platform/drawing/DibDecoder.h"

namespace {

using dibtest::Hex;
using dibtest::kWhite;
using dibtest::Pixels;
using dibtest::Rgb;

// Colour-table entry i as BmpWriter writes it.
std::uint32_t E(unsigned i)
{
    return Rgb(bmp::Red(i), bmp::Green(i), bmp::Blue(i));
}


// File offset of the masks, after the 40-byte header or inside a longer one.
constexpr size_t kMasksAt = 14 + 40;

struct Case {
    const char* name;
    bmp::Fields fields;
    const char* image; // hex
    std::vector<std::pair<size_t, DWORD>> patches; // 32-bit values written into the file at these offsets
    int nBitsPerIndex;
    std::vector<std::uint32_t> pixels; // top row first
    int nPaletteSize = -1;             // -1: not looked at
};

std::vector<Case> Cases()
{
    // A table entry made white: for the run-length cases with white of their own.
    const size_t kEntry2 = 14 + 40 + 4 * 2;
    // The run-length stream the first cases share, 6 x 3: bottom row runs
    // and an absolute run with its pad byte, middle row a run then a delta
    // to the top row, which gets one run before the end of the bitmap.
    const char* kRle8 = "03 01  00 03 02 03 01 00  00 00  02 02  00 02 02 01  02 03  00 01";
    const std::vector<std::uint32_t> kRle8Pixels = {
        kWhite, kWhite, kWhite, kWhite, E(3), E(3), //
        E(2), E(2), kWhite, kWhite, kWhite, kWhite, //
        E(1), E(1), E(1), E(2), E(3), E(1)};
    return {
        // Uncompressed indexed pictures keep their bit depth.
        {"1 bit, bottom-up, bits past the row set", bmp::Of(10, 2, 1), "A5 FF 00 00  5A 00 00 00", {}, 1,
         {E(0), E(1), E(0), E(1), E(1), E(0), E(1), E(0), E(0), E(0), //
          E(1), E(0), E(1), E(0), E(0), E(1), E(0), E(1), E(1), E(1)}},
        {"1 bit, one colour", bmp::Of(3, 1, 1, BI_RGB, 1), "E0 00 00 00", {}, 1, {E(0), E(0), E(0)}, 1},
        {"2 bits", bmp::Of(5, 1, 2), "1B C0 00 00", {}, 2, {E(0), E(1), E(2), E(3), E(3)}},
        {"4 bits, top-down, 3 colours", bmp::Of(3, -2, 4, BI_RGB, 3), "01 F0 00 00  21 00 00 00", {}, 4,
         {E(0), E(1), E(2), E(2), E(1), E(0)}, 3},
        {"8 bits, bottom-up", bmp::Of(3, 2, 8), "00 01 FF 00  10 20 30 00", {}, 8,
         {E(16), E(32), E(48), E(0), E(1), E(255)}, 256},
        {"8 bits, index past a 2-colour table", bmp::Of(4, 1, 8, BI_RGB, 2), "00 01 C8 FF", {}, 8,
         {E(0), E(1), E(1), E(1)}, 2},
        {"OS/2 core header, 8 bits", bmp::Of(2, 1, 8, BI_RGB, 0, BITMAPCOREHEADER_SIZE), "01 02 00 00", {}, 8, {E(1), E(2)}},
        {"V4 header, 4 bits", bmp::Of(2, 1, 4, BI_RGB, 0, BITMAPV4HEADER_SIZE), "12 00 00 00", {}, 4, {E(1), E(2)}},
        // True colour: red, green, blue bytes.
        {"16 bits 5-5-5: a 5-bit 31 is 248, the top bit is no colour", bmp::Of(3, 2, 16),
         "FF7F 007C 0080 0000  E003 1F00 FFFF 0000", {}, 0,
         {Rgb(0, 248, 0), Rgb(0, 0, 248), Rgb(248, 248, 248), Rgb(248, 248, 248), Rgb(248, 0, 0), 0}},
        {"16 bits, bit fields 5-6-5", bmp::Of(2, 1, 16, BI_BITFIELDS), "FFFF E007", {}, 0,
         {Rgb(248, 252, 248), Rgb(0, 252, 0)}},
        {"16 bits, bit fields 4-4-4 in a 56-byte header", bmp::Of(1, 1, 16, BI_BITFIELDS, 0, BITMAPV3INFOHEADER_SIZE),
         "A50F 0000", {{kMasksAt, 0x0F00}, {kMasksAt + 4, 0x00F0}, {kMasksAt + 8, 0x000F}}, 0, {Rgb(0xF0, 0xA0, 0x50)}},
        {"24 bits, bottom-up", bmp::Of(2, 2, 24), "0000FF 00FF00 0000  FF0000 112233 0000", {}, 0,
         {Rgb(0, 0, 255), Rgb(0x33, 0x22, 0x11), Rgb(255, 0, 0), Rgb(0, 255, 0)}},
        {"32 bits, top-down, fourth byte ignored", bmp::Of(2, -1, 32), "112233FF 44556600", {}, 0,
         {Rgb(0x33, 0x22, 0x11), Rgb(0x66, 0x55, 0x44)}},
        {"32 bits, bit fields 8-8-8", bmp::Of(2, 1, 32, BI_BITFIELDS), "112233FF 44556600", {}, 0,
         {Rgb(0x33, 0x22, 0x11), Rgb(0x66, 0x55, 0x44)}},
        {"32 bits, bit fields 10-10-10 in a V5 header: the 8 high bits",
         bmp::Of(2, 1, 32, BI_BITFIELDS, 0, BITMAPV5HEADER_SIZE), "FFFFFFFF 03FC0320",
         {{kMasksAt, 0x3FF00000}, {kMasksAt + 4, 0x000FFC00}, {kMasksAt + 8, 0x000003FF}}, 0,
         {kWhite, Rgb(0x80, 0x3F, 0x00)}},
        // Run-length pictures: 8-bit indices, white where the stream does not reach.
        {"RLE8: runs, padded absolute run, end of line, delta, end of bitmap; white added", bmp::Of(6, 3, 8, BI_RLE8, 4),
         kRle8, {}, 8, kRle8Pixels, 5},
        {"RLE8 with 256 colours and no white: true colour", bmp::Of(6, 3, 8, BI_RLE8), kRle8, {}, 0, kRle8Pixels},
        {"RLE8 with white in the table: that entry is the background", bmp::Of(3, 1, 8, BI_RLE8, 4), "01 00  00 01",
         {{kEntry2, 0x00FFFFFF}}, 8, {E(0), kWhite, kWhite}, 4},
        {"RLE8: a run past the row's end stops the decoding", bmp::Of(3, 2, 8, BI_RLE8, 4), "05 01  02 02  00 01", {}, 8,
         {kWhite, kWhite, kWhite, E(1), E(1), E(1)}},
        {"RLE8: an absolute run past the row's end stops too", bmp::Of(3, 2, 8, BI_RLE8, 4), "00 04 01 01 01 01  02 02",
         {}, 8, {kWhite, kWhite, kWhite, E(1), E(1), E(1)}},
        {"RLE8: data ending early", bmp::Of(3, 2, 8, BI_RLE8, 4), "02 01  00", {}, 8,
         {kWhite, kWhite, kWhite, E(1), E(1), kWhite}},
        {"RLE8: an absolute run cut short", bmp::Of(3, 1, 8, BI_RLE8, 4), "00 03 01 02", {}, 8, {E(1), E(2), kWhite}},
        {"RLE8: a delta past the row's end stops", bmp::Of(3, 2, 8, BI_RLE8, 4), "01 01  00 02 05 00  01 02", {}, 8,
         {kWhite, kWhite, kWhite, E(1), kWhite, kWhite}},
        {"RLE8: a delta past the top stops", bmp::Of(3, 2, 8, BI_RLE8, 4), "01 01  00 02 00 05  01 02", {}, 8,
         {kWhite, kWhite, kWhite, E(1), kWhite, kWhite}},
        {"RLE8: no end of bitmap after the last row", bmp::Of(2, 1, 8, BI_RLE8, 4), "02 03  00 00  02 01", {}, 8,
         {E(3), E(3)}},
        {"RLE8: index past the table, in a run and in an absolute run", bmp::Of(4, 1, 8, BI_RLE8, 2),
         "01 09  00 03 C8 FF 00 00  00 01", {}, 8, {E(1), E(1), E(1), E(0)}, 3},
        {"RLE8, top-down", bmp::Of(2, -2, 8, BI_RLE8, 4), "02 01  00 00  01 02  00 01", {}, 8, {E(1), E(1), E(2), kWhite}},
        {"RLE4: alternating run, delta, padded absolute run; 16 colours and white need 8 bits",
         bmp::Of(7, 2, 4, BI_RLE4), "05 12  00 02 01 00  01 F0  00 00  00 05 34 56 70 00  00 01", {}, 8,
         {E(3), E(4), E(5), E(6), E(7), kWhite, kWhite, //
          E(1), E(2), E(1), E(2), E(1), kWhite, E(15)},
         17},
        {"RLE4: index past a 3-colour table", bmp::Of(3, 1, 4, BI_RLE4, 3), "03 2F  00 01", {}, 8, {E(2), E(2), E(2)}, 4},
    };
}

TEST(DibDecoderTest, HandMadePictures)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        bmp::Fields fields = c.fields;
        fields.image = Hex(c.image);
        std::string file = bmp::Make(fields).bytes;
        for (const auto& [at, value] : c.patches)
            bmp::Patch32(file, at, value);
        DECODEDDIB dib;
        ASSERT_TRUE(dibtest::Split(file).Decode(dib));
        dibtest::ExpectWellFormed(dib);
        EXPECT_EQ(dib.nWidth, fields.width);
        EXPECT_EQ(dib.nHeight, std::abs(fields.height));
        EXPECT_EQ(dib.nBitsPerIndex, c.nBitsPerIndex);
        EXPECT_EQ(Pixels(dib), c.pixels);
        if (c.nPaletteSize >= 0) {
            EXPECT_EQ(dib.palette.size(), static_cast<size_t>(c.nPaletteSize));
        }
        // Every pixel is written: rows that held other bytes before the
        // decoding give the same picture.
        DECODEDDIB again;
        ASSERT_TRUE(dibtest::Split(file).Decode(again, 0xFF));
        EXPECT_EQ(again.rows, dib.rows);
    }
}

TEST(DibDecoderTest, RefusesWhatItCannotDecode)
{
    struct Refused {
        const char* name;
        bmp::Fields fields;
        size_t nInfoBytes; // the info block cut to this many bytes; 0: whole
        long nImageBytes;  // the image bytes cut by this many; 0: whole
    };
    auto withTable = [](bmp::Fields f, int entries) {
        f.tableEntries = entries;
        return f;
    };
    auto withImage = [](bmp::Fields f, const char* hex) {
        f.image = Hex(hex);
        return f;
    };
    const std::vector<Refused> refused = {
        {"width 0", bmp::Of(0, 2, 24), 0, 0},
        {"negative width", withImage(bmp::Of(-2, 2, 24), "00000000 00000000"), 0, 0},
        {"height 0", bmp::Of(2, 0, 24), 0, 0},
        {"3 bits", bmp::Of(2, 2, 3), 0, 0},
        {"bit fields on 24 bits", bmp::Of(2, 2, 24, BI_BITFIELDS), 0, 0},
        {"RLE8 on 4 bits", bmp::Of(2, 2, 4, BI_RLE8), 0, 0},
        {"RLE4 on 8 bits", bmp::Of(2, 2, 8, BI_RLE4), 0, 0},
        {"JPEG", bmp::Of(2, 2, 24, BI_JPEG), 0, 0},
        {"a 64-byte header", bmp::Of(2, 2, 24, BI_RGB, 0, 64), 0, 0},
        {"core header of width 0", bmp::Of(0, 2, 24, BI_RGB, 0, BITMAPCOREHEADER_SIZE), 0, 0},
        {"info block shorter than its header", bmp::Of(2, 2, 24), 39, 0},
        {"masks cut off", bmp::Of(2, 2, 32, BI_BITFIELDS), 48, 0},
        {"indexed without a colour table", withTable(bmp::Of(2, 2, 8), 0), 0, 0},
        {"indexed with less than one entry", bmp::Of(2, 2, 8), 40 + 3, 0},
        {"image one byte short", bmp::Of(3, 3, 24), 0, 1},
        {"no image at all", bmp::Of(1, 1, 1), 0, 4},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        dibtest::Blocks blocks = dibtest::Split(bmp::Make(r.fields).bytes);
        if (r.nInfoBytes != 0)
            blocks.info.resize(r.nInfoBytes);
        blocks.bits.resize(blocks.bits.size() - static_cast<size_t>(r.nImageBytes));
        DECODEDDIB dib;
        dib.nWidth = 7; // whatever was there goes
        EXPECT_FALSE(blocks.Decode(dib));
        EXPECT_EQ(dib.nWidth, 0);
        EXPECT_TRUE(dib.rows.empty());
    }
    DECODEDDIB dib;
    EXPECT_FALSE(AfxDecodeDib(nullptr, 0, nullptr, 0, dib));
}

// A header may claim any size: what would decode past the bound is refused
// before anything is allocated, whatever the stream holds.
TEST(DibDecoderTest, DecodedSizeIsBounded)
{
    struct Size {
        LONG width;
        LONG height;
        bool bDecodes;
    };
    const std::vector<Size> sizes = {
        {65536, 2048, true}, // 8-bit indices: exactly the bound
        {65536, 2049, false},
        {100000, 100000, false},
        {0x7FFFFFFF, 0x7FFFFFFF, false},
        {1, -0x7FFFFFFF - 1, false},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        bmp::Fields f = bmp::Of(s.width, s.height, 8, BI_RLE8, 2);
        f.image = Hex("00 01");
        DECODEDDIB dib;
        EXPECT_EQ(dibtest::Split(bmp::Make(f).bytes).Decode(dib), s.bDecodes ? TRUE : FALSE);
        if (s.bDecodes) {
            EXPECT_EQ(dib.rows.size(), DIB_MAX_DECODED_BYTES);
        }
    }
}

// Found by fuzzing: indices 200 and 255 in a picture of two colours.
const char* const kIndexPastTable = "424d4200000000000000 3e000000 28000000 04000000 01000000 0100 0800 00000000 "
                                    "04000000 130b0000 130b0000 02000000 00000000 00000000 ffffff00 0001c8ff";
// Three million pixels wide, one high, ending at once.
const char* const kWideRle = "424d4000000000000000 3e000000 28000000 c0c62d00 01000000 0100 0800 01000000 "
                             "02000000 130b0000 130b0000 02000000 00000000 00000000 ffffff00 0001";

TEST(DibDecoderTest, IndexPastTheTableShowsTheLastColour)
{
    DECODEDDIB dib;
    ASSERT_TRUE(dibtest::Split(Hex(kIndexPastTable)).Decode(dib));
    dibtest::ExpectWellFormed(dib);
    EXPECT_EQ(dib.nBitsPerIndex, 8);
    EXPECT_EQ(dib.palette.size(), 2u);
    EXPECT_EQ(Pixels(dib), (std::vector<std::uint32_t>{0, kWhite, kWhite, kWhite}));
    EXPECT_EQ(dib.rows, (std::vector<BYTE>{0, 1, 1, 1}));
}

TEST(DibDecoderTest, VeryWideRunLengthPictureDecodesWhite)
{
    const dibtest::Blocks blocks = dibtest::Split(Hex(kWideRle));
    DECODEDDIB first;
    ASSERT_TRUE(blocks.Decode(first));
    dibtest::ExpectWellFormed(first);
    EXPECT_EQ(first.nWidth, 3000000);
    EXPECT_EQ(first.nHeight, 1);
    EXPECT_EQ(first.nBitsPerIndex, 8);
    ASSERT_EQ(first.palette.size(), 2u); // its own white serves
    EXPECT_EQ(first.rows, std::vector<BYTE>(3000000, 1));
    DECODEDDIB second;
    ASSERT_TRUE(blocks.Decode(second));
    EXPECT_EQ(second.rows, first.rows);
}

// The wide fixture made as wide as a form may be drawn: DIB_MAX_SIDE pixels.
std::string WidestRle()
{
    std::string bytes = Hex(kWideRle);
    bmp::Patch32(bytes, 18, static_cast<unsigned long>(DIB_MAX_SIDE));
    return bytes;
}

// Both fixtures through the whole drawing path: read as a file, drawn 1:1
// and stretched onto a canvas.
TEST(DibDecoderTest, FixturesDrawWithoutReadingPastAnything)
{
    MessageLog log;
    TempDir dir;
    struct Drawn {
        std::string bytes;
        CSize extent;
        std::vector<QColor> expected; // the first pixels of the top row
    };
    const std::vector<Drawn> drawn = {
        {Hex(kIndexPastTable), CSize(4, 1), {Qt::black, Qt::white, Qt::white, Qt::white}},
        {WidestRle(), CSize(30, 1), std::vector<QColor>(30, Qt::white)},
    };
    for (const Drawn& d : drawn) {
        CFile in;
        ASSERT_TRUE(in.Open(dir.Write("form.bmp", d.bytes).c_str(), CFile::modeRead));
        CDib dib;
        ASSERT_TRUE(dib.ReadBmp(&in));
        QImage canvas(QSize(40, 4), QImage::Format_RGB32);
        canvas.fill(Qt::red);
        QPainter painter(&canvas);
        CDC dc;
        dc.Attach(AfxCreatePainterDC(&painter, 96, 96, QSizeF(canvas.size())));
        EXPECT_TRUE(dib.DrawStretched(&dc, CPoint(0, 0), d.extent));
        dc.DeleteDC();
        painter.end();
        for (size_t x = 0; x < d.expected.size(); ++x)
            EXPECT_EQ(canvas.pixelColor(static_cast<int>(x), 0), d.expected[x]) << "pixel " << x;
    }
}

} // namespace
