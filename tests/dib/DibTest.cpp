#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "TestSupport.h"
#include "dib/Dib.h"
#include "platform/system/CFile.h"
#include "platform/drawing/DibDecoder.h"
#include "platform/drawing/Gdi.h"

namespace {

BOOL ReadPath(CDib& dib, const std::string& path)
{
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead))
        ADD_FAILURE() << "cannot open " << path;
    return dib.ReadBmp(&file);
}

BOOL ReadBytes(CDib& dib, const std::string& bytes, const std::string& name = "t.bmp")
{
    TempDir dir;
    return ReadPath(dib, dir.Write(name, bytes));
}

void ExpectEmpty(const CDib& dib)
{
    EXPECT_TRUE(dib.IsEmpty());
    EXPECT_EQ(dib.GetInfo(), nullptr);
    EXPECT_EQ(dib.GetInfoBytes(), nullptr);
    EXPECT_EQ(dib.GetInfoSize(), 0u);
    EXPECT_EQ(dib.GetBits(), nullptr);
    EXPECT_EQ(dib.GetImageSize(), 0u);
    EXPECT_EQ(dib.GetColors(), nullptr);
    EXPECT_EQ(dib.GetColorCount(), 0);
    EXPECT_EQ(dib.GetPalette(), nullptr);
    EXPECT_EQ(dib.GetPixelSize(), CSize(0, 0));
    EXPECT_EQ(dib.GetPelsPerMeter(), CSize(0, 0));
}

bool PaletteAlive(HPALETTE h)
{
    PALETTEENTRY entry{};
    return GetPaletteEntries(h, 0, 1, &entry) == 1;
}

// A loaded bitmap with a palette, to show that what follows replaces it.
HPALETTE LoadSomething(CDib& dib)
{
    bmp::Fields f;
    f.bitCount = 8;
    f.clrUsed = 5;
    EXPECT_TRUE(ReadBytes(dib, bmp::Make(f).bytes, "first.bmp"));
    EXPECT_NE(dib.GetPalette(), nullptr);
    return dib.GetPalette();
}

// ---------------------------------------------------------------------------
// Files that load.

struct GoodCase {
    const char* name;
    bmp::Fields fields;
    CSize pixelSize;
    DWORD imageSize;
    int colors;
    DWORD tableOffset; // of the colour table in the kept info block
};

bmp::Fields With(std::function<void(bmp::Fields&)> change)
{
    bmp::Fields f;
    change(f);
    return f;
}

std::vector<GoodCase> GoodCases()
{
    using bmp::Fields;
    return {
        // Rows are whole 32-bit words: 3 px at 24 bits = 72 bits = 3 words = 12 bytes.
        {"Rgb24ThreeWide", With([](Fields& f) { f.width = 3; f.height = 5; }), {3, 5}, 60, 0, 40},
        // 33 px at 1 bit = 2 words = 8 bytes a row.
        {"Mono33Wide", With([](Fields& f) { f.width = 33; f.height = 3; f.bitCount = 1; }), {33, 3}, 24, 2, 40},
        {"Pal4ClrUsed10", With([](Fields& f) { f.width = 5; f.bitCount = 4; f.clrUsed = 10; }), {5, 2}, 8, 10, 40},
        {"Pal8Implies256", With([](Fields& f) { f.width = 5; f.height = 3; f.bitCount = 8; }), {5, 3}, 24, 256, 40},
        {"Rgb16", With([](Fields& f) { f.width = 3; f.bitCount = 16; }), {3, 2}, 16, 0, 40},
        {"Rgb32", With([](Fields& f) { f.width = 3; f.bitCount = 32; }), {3, 2}, 24, 0, 40},
        {"Rle8", With([](Fields& f) { f.width = 6; f.height = 3; f.bitCount = 8; f.compression = BI_RLE8; f.clrUsed = 4; }),
         {6, 3}, 14, 4, 40},
        {"Rle4", With([](Fields& f) { f.width = 6; f.height = 3; f.bitCount = 4; f.compression = BI_RLE4; }), {6, 3}, 14,
         16, 40},
        // A top-down image measures with |biHeight| and reports the height as written.
        {"TopDownWithoutSize", With([](Fields& f) { f.width = 3; f.height = -4; }), {3, -4}, 48, 0, 40},
        {"TopDownWithSize", With([](Fields& f) { f.height = -2; f.bitCount = 8; f.clrUsed = 2; f.sizeImage = 8; }),
         {4, -2}, 8, 2, 40},
        {"V4Header", With([](Fields& f) { f.headerSize = 108; f.bitCount = 8; f.clrUsed = 3; }), {4, 2}, 8, 3, 108},
        {"V5Header", With([](Fields& f) { f.headerSize = 124; f.bitCount = 4; }), {4, 2}, 8, 16, 124},
        {"V5HeaderRgb24", With([](Fields& f) { f.headerSize = 124; }), {4, 2}, 24, 0, 124},
        {"V2HeaderBitfields", With([](Fields& f) { f.headerSize = 52; f.bitCount = 32; f.compression = BI_BITFIELDS; }),
         {4, 2}, 32, 0, 52},
        {"V3HeaderBitfields", With([](Fields& f) { f.headerSize = 56; f.bitCount = 16; f.compression = BI_BITFIELDS; }),
         {4, 2}, 16, 0, 56},
        // The masks of a 40-byte header come before the colour table.
        {"Bitfields16WithTable",
         With([](Fields& f) { f.bitCount = 16; f.compression = BI_BITFIELDS; f.clrUsed = 2; }), {4, 2}, 16, 2, 52},
        {"Bitfields32", With([](Fields& f) { f.bitCount = 32; f.compression = BI_BITFIELDS; }), {4, 2}, 32, 0, 52},
        {"V5Bitfields32", With([](Fields& f) { f.headerSize = 124; f.bitCount = 32; f.compression = BI_BITFIELDS; }),
         {4, 2}, 32, 0, 124},
        // Bit count 2 implies its 4 colours, as 1, 4 and 8 bits imply theirs.
        {"TwoBitsImplyFourColours", With([](Fields& f) { f.bitCount = 2; }), {4, 2}, 8, 4, 40},
        {"GapAfterTable", With([](Fields& f) { f.bitCount = 8; f.clrUsed = 2; f.gap = 100; }), {4, 2}, 8, 2, 40},
        {"SizeImageLongerThanRows", With([](Fields& f) {
             f.width = 3;
             f.sizeImage = 40;
             f.image = std::string(40, '\x11');
         }),
         {3, 2}, 40, 0, 40},
        // Bytes far past the rows are not read, though the file holds them.
        {"SizeImageFarPastTheRows", With([](Fields& f) {
             f.width = 3;
             f.sizeImage = 100000;
             f.image = std::string(100000, '\x11');
         }),
         {3, 2}, 24, 0, 40},
        // Too small a biSizeImage would let the drawing read past the bits.
        {"SizeImageShorterThanRows", With([](Fields& f) { f.width = 3; f.sizeImage = 10; }), {3, 2}, 24, 0, 40},
        {"Rgb24WithLargeTable", With([](Fields& f) { f.clrUsed = 300; }), {4, 2}, 24, 300, 40},
        {"ResolutionNotSquare", With([](Fields& f) { f.xPelsPerMeter = 3780; f.yPelsPerMeter = 1890; }), {4, 2}, 24, 0,
         40},
        {"ResolutionZero", With([](Fields& f) { f.xPelsPerMeter = 0; f.yPelsPerMeter = 0; }), {4, 2}, 24, 0, 40},
        // OS/2 core headers become a 40-byte header with 4-byte colours.
        {"CoreHeader8", With([](Fields& f) { f.headerSize = 12; f.width = 5; f.bitCount = 8; }), {5, 2}, 16, 256, 40},
        {"CoreHeader1", With([](Fields& f) { f.headerSize = 12; f.width = 33; f.bitCount = 1; }), {33, 2}, 16, 2, 40},
        {"CoreHeader24", With([](Fields& f) { f.headerSize = 12; f.width = 3; }), {3, 2}, 24, 0, 40},
    };
}

void PrintTo(const GoodCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoodFileTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodFileTest, LoadsWithSizeColoursAndPalette)
{
    const GoodCase& c = GetParam();
    const bmp::File file = bmp::Make(c.fields);
    const bool core = c.fields.headerSize == BITMAPCOREHEADER_SIZE;
    MessageLog log;
    CDib dib;
    ASSERT_TRUE(ReadBytes(dib, file.bytes));
    EXPECT_TRUE(log.Texts().empty());

    EXPECT_EQ(dib.GetPixelSize(), c.pixelSize);
    const CSize pels = core ? CSize(0, 0) : CSize(c.fields.xPelsPerMeter, c.fields.yPelsPerMeter);
    EXPECT_EQ(dib.GetPelsPerMeter(), pels);

    // The image bytes are the file's, from bfOffBits on.
    ASSERT_EQ(dib.GetImageSize(), c.imageSize);
    ASSERT_NE(dib.GetBits(), nullptr);
    const std::string image(reinterpret_cast<const char*>(dib.GetBits()), dib.GetImageSize());
    const size_t nInFile = std::min<size_t>(c.imageSize, file.bytes.size() - file.offBits);
    EXPECT_EQ(image.substr(0, nInFile), file.bytes.substr(file.offBits, nInFile));

    // The info block is the file's, header size included, unless it was a core header.
    ASSERT_NE(dib.GetInfoBytes(), nullptr);
    EXPECT_EQ(static_cast<const void*>(dib.GetInfo()), static_cast<const void*>(dib.GetInfoBytes()));
    const std::string info(reinterpret_cast<const char*>(dib.GetInfoBytes()), dib.GetInfoSize());
    if (core) {
        EXPECT_EQ(dib.GetInfoSize(), 40u + 4u * static_cast<DWORD>(c.colors));
        EXPECT_EQ(info.substr(0, 4), std::string("\x28\0\0\0", 4));
    } else {
        EXPECT_EQ(info, file.bytes.substr(14, file.offBits - 14));
    }

    // Every picture kept is one the decoder draws.
    DECODEDDIB decoded;
    EXPECT_TRUE(AfxDecodeDib(dib.GetInfoBytes(), dib.GetInfoSize(), dib.GetBits(), dib.GetImageSize(), decoded));

    EXPECT_EQ(dib.GetColors() - dib.GetInfoBytes(), static_cast<std::ptrdiff_t>(c.tableOffset));
    ASSERT_EQ(dib.GetColorCount(), c.colors);
    if (c.colors == 0) {
        EXPECT_EQ(dib.GetPalette(), nullptr);
        return;
    }
    ASSERT_NE(dib.GetPalette(), nullptr);
    const UINT n = static_cast<UINT>(c.colors);
    std::vector<PALETTEENTRY> entries(n + 1);
    ASSERT_EQ(GetPaletteEntries(dib.GetPalette(), 0, n + 1, entries.data()), n);
    for (UINT i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const BYTE* quad = dib.GetColors() + 4 * i;
        EXPECT_EQ(entries[i].peRed, quad[2]);
        EXPECT_EQ(entries[i].peGreen, quad[1]);
        EXPECT_EQ(entries[i].peBlue, quad[0]);
        EXPECT_EQ(entries[i].peFlags, 0);
        if (i < file.tableEntries) {
            EXPECT_EQ(entries[i].peRed, bmp::Red(i));
            EXPECT_EQ(entries[i].peGreen, bmp::Green(i));
            EXPECT_EQ(entries[i].peBlue, bmp::Blue(i));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dib, GoodFileTest, ::testing::ValuesIn(GoodCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Files that are refused, each with one message and an empty object.

struct BadCase {
    const char* name;
    std::string bytes;
    const char* message; // the message's first words: the path and the reason follow
    const char* reason = ""; // what the reason names, when a row shows it
};

constexpr const char* kInvalid = "Invalid bitmap file";
constexpr const char* kReadError = "Read error 1";
constexpr const char* kShortHeader = "read error 1";
constexpr const char* kTooLarge = "bitmap troppo grande";

// A message's first words: what comes before the file it names.
std::string FirstWords(const std::string& text)
{
    return text.substr(0, text.find(": "));
}

// A run-length picture of this size whose stream ends at once: a few bytes
// of file for any number of pixels.
std::string EmptyRunLength(LONG width, LONG height)
{
    bmp::Fields f = bmp::Of(width, height, 8, BI_RLE8, 2);
    f.image = std::string("\0\1", 2);
    return bmp::Make(f).bytes;
}

std::string Bytes(std::function<void(bmp::Fields&)> change, std::function<void(std::string&)> patch = nullptr)
{
    bmp::Fields f;
    change(f);
    std::string s = bmp::Make(f).bytes;
    if (patch)
        patch(s);
    return s;
}

void None(bmp::Fields&) {}

// Offsets in the file of the info header's fields.
enum : size_t { kOffBits = 10, kBiSize = 14, kWidth = 18, kHeight = 22, kBitCount = 28, kCompression = 30,
                kSizeImage = 34, kClrUsed = 46 };

std::vector<BadCase> BadCases()
{
    using bmp::Fields;
    using bmp::Patch16;
    using bmp::Patch32;
    const std::string rgb24 = bmp::Make({}).bytes;
    return {
        {"Empty", "", kShortHeader},
        {"ThirteenBytes", rgb24.substr(0, 13), kShortHeader},
        {"NotBM", Bytes(None, [](std::string& s) { s[1] = 'A'; }), kInvalid},
        {"TextFile", "This is no bitmap, just a few words of text.", kInvalid},
        // The info block must hold the header it announces.
        {"OffBitsZero", Bytes(None, [](std::string& s) { Patch32(s, kOffBits, 0); }), kInvalid},
        {"OffBitsBelowAnyHeader", Bytes(None, [](std::string& s) { Patch32(s, kOffBits, 25); }), kInvalid},
        {"OffBits53", Bytes(None, [](std::string& s) { Patch32(s, kOffBits, 53); }), kInvalid},
        {"TableBeyondBlock", Bytes([](Fields& f) { f.bitCount = 8; f.tableEntries = 16; }), kInvalid},
        {"ClrUsedBeyondBlock", Bytes([](Fields& f) { f.bitCount = 4; f.clrUsed = 20; f.tableEntries = 16; }), kInvalid},
        {"ClrUsedHuge", Bytes([](Fields& f) { f.bitCount = 4; f.clrUsed = 0xFFFFFFFF; f.tableEntries = 16; }), kInvalid},
        // An indexed picture without the colours its indices need is never
        // drawn blank: it is refused, whatever its depth.
        {"OneBitWithoutColours", Bytes([](Fields& f) { f.bitCount = 1; f.tableEntries = 0; }), kInvalid,
         "tavolozza dei colori mancante o incompleta: l'intestazione annuncia 2 colori, il file ne contiene 0"},
        {"TwoBitsWithoutColours", Bytes([](Fields& f) { f.bitCount = 2; f.tableEntries = 0; }), kInvalid,
         "tavolozza dei colori mancante o incompleta: l'intestazione annuncia 4 colori, il file ne contiene 0"},
        {"TwoBitsWithTwoOfFourColours", Bytes([](Fields& f) { f.bitCount = 2; f.tableEntries = 2; }), kInvalid,
         "tavolozza dei colori mancante o incompleta: l'intestazione annuncia 4 colori, il file ne contiene 2"},
        {"ClrUsed257On8Bits", Bytes([](Fields& f) { f.bitCount = 8; f.clrUsed = 257; }), kInvalid},
        {"ClrUsed300On1Bit", Bytes([](Fields& f) { f.bitCount = 1; f.clrUsed = 300; }), kInvalid},
        {"MasksMissing", Bytes([](Fields& f) { f.bitCount = 32; f.compression = BI_BITFIELDS; },
                               [](std::string& s) { Patch32(s, kOffBits, 54); }),
         kInvalid},
        {"HeaderSize0", Bytes(None, [](std::string& s) { Patch32(s, kBiSize, 0); }), kInvalid},
        {"HeaderSize16", Bytes(None, [](std::string& s) { Patch32(s, kBiSize, 16); }), kInvalid},
        {"HeaderSize41", Bytes(None, [](std::string& s) { Patch32(s, kBiSize, 41); }), kInvalid},
        {"HeaderSize64", Bytes([](Fields& f) { f.gap = 24; }, [](std::string& s) { Patch32(s, kBiSize, 64); }),
         kInvalid},
        {"HeaderSizeBeyondBlock", Bytes(None, [](std::string& s) { Patch32(s, kBiSize, 108); }), kInvalid},
        {"WidthZero", Bytes(None, [](std::string& s) { Patch32(s, kWidth, 0); }), kInvalid},
        {"WidthNegative", Bytes(None, [](std::string& s) { Patch32(s, kWidth, static_cast<DWORD>(-4)); }), kInvalid},
        {"HeightZero", Bytes(None, [](std::string& s) { Patch32(s, kHeight, 0); }), kInvalid},
        // The image must be in the file; sizes are computed without overflow.
        {"ImageBeyondFile", Bytes(None, [](std::string& s) { Patch32(s, kHeight, 100); }), kInvalid},
        {"ImageCutShort", rgb24.substr(0, rgb24.size() - 1), kInvalid},
        {"SizeImageBeyondFile", Bytes([](Fields& f) { f.sizeImage = 1000000; }), kInvalid},
        {"HugeBothWays", Bytes([](Fields& f) { f.bitCount = 32; },
                               [](std::string& s) {
                                   Patch32(s, kWidth, 0x7FFFFFFF);
                                   Patch32(s, kHeight, 0x7FFFFFFF);
                               }),
         kInvalid},
        {"HugeWideRow", Bytes([](Fields& f) { f.bitCount = 1; f.height = 1; },
                              [](std::string& s) { Patch32(s, kWidth, 0x7FFFFFFF); }),
         kInvalid},
        // 32 bits times 2^27 pixels wraps a 32-bit product to 0.
        {"RowWrapsIn32Bits", Bytes([](Fields& f) { f.bitCount = 32; },
                                   [](std::string& s) { Patch32(s, kWidth, 0x08000000); }),
         kInvalid},
        {"HeightMostNegative", Bytes(None, [](std::string& s) { Patch32(s, kHeight, 0x80000000); }), kInvalid},
        {"TopDownTallerThanFile", Bytes([](Fields& f) { f.height = -2000; f.image = std::string(48, 'x'); }), kInvalid},
        // A run-length image says its own length, within the file.
        {"RleWithoutSize", Bytes([](Fields& f) { f.bitCount = 8; f.compression = BI_RLE8; f.sizeImage = 0; }), kInvalid},
        {"RleSizeBeyondFile", Bytes([](Fields& f) { f.bitCount = 8; f.compression = BI_RLE8; f.sizeImage = 5000; }),
         kInvalid},
        {"RleTopDown", Bytes([](Fields& f) { f.bitCount = 8; f.compression = BI_RLE8; f.height = -2; }), kInvalid},
        {"Rle8On4Bits", Bytes([](Fields& f) { f.bitCount = 4; f.compression = BI_RLE8; }), kInvalid},
        {"Rle4On8Bits", Bytes([](Fields& f) { f.bitCount = 8; f.compression = BI_RLE4; }), kInvalid},
        {"BitfieldsOn24Bits", Bytes([](Fields& f) { f.compression = BI_BITFIELDS; }), kInvalid},
        {"Jpeg", Bytes([](Fields& f) { f.compression = BI_JPEG; f.sizeImage = 24; },
                       [](std::string& s) { Patch16(s, kBitCount, 0); }),
         kInvalid},
        {"Png", Bytes([](Fields& f) { f.compression = BI_PNG; f.sizeImage = 24; }), kInvalid},
        {"CompressionUnknown", Bytes(None, [](std::string& s) { Patch32(s, kCompression, 77); }), kInvalid},
        {"BitCount0", Bytes(None, [](std::string& s) { Patch16(s, kBitCount, 0); }), kInvalid},
        {"BitCount3", Bytes(None, [](std::string& s) { Patch16(s, kBitCount, 3); }), kInvalid},
        {"BitCount64", Bytes(None, [](std::string& s) { Patch16(s, kBitCount, 64); }), kInvalid},
        {"CoreBitCount16", Bytes([](Fields& f) { f.headerSize = 12; f.bitCount = 16; }), kInvalid},
        {"CoreTableCut", Bytes([](Fields& f) { f.headerSize = 12; f.bitCount = 8; f.tableEntries = 100; }), kInvalid,
         "tavolozza dei colori mancante o incompleta: l'intestazione annuncia 256 colori, il file ne contiene 100"},
        {"CoreWidthZero", Bytes([](Fields& f) { f.headerSize = 12; f.width = 0; f.image = std::string(8, 'x'); }),
         kInvalid},
        // Cut short before the image: the file ends inside its info block.
        {"OnlyFileHeader", rgb24.substr(0, 14), kReadError},
        {"CutInInfoHeader", rgb24.substr(0, 30), kReadError},
        {"CutInColourTable", Bytes([](Fields& f) { f.bitCount = 8; }).substr(0, 54 + 500), kReadError},
        {"OffBitsBeyondFile", Bytes(None, [](std::string& s) { Patch32(s, kOffBits, 0xFFFFFFF0); }), kReadError},
        // Pictures the file holds whole that no device could draw: named with the bound they pass.
        {"DecodedPastTheBound", EmptyRunLength(65536, 2049), kTooLarge,
         "65536 x 2049 pixel, oltre il limite di 128 MB di immagine decodificata"},
        {"WiderThanAnyPdf", EmptyRunLength(3000000, 1), kTooLarge,
         "3000000 x 1 pixel, oltre il limite di 1048576 pixel per lato"},
        {"TallerThanAnyPdf", EmptyRunLength(1, 1048577), kTooLarge,
         "1 x 1048577 pixel, oltre il limite di 1048576 pixel per lato"},
    };
}

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedFileTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(RefusedFileTest, RefusesWithOneMessageAndLeavesTheObjectEmpty)
{
    const BadCase& c = GetParam();
    CDib dib;
    const HPALETTE hFirst = LoadSomething(dib);
    MessageLog log;
    TempDir dir;
    const std::string path = dir.Write("modulo.bmp", c.bytes);
    EXPECT_FALSE(ReadPath(dib, path));
    // The first words as ever, then the file and why.
    ASSERT_EQ(log.Texts().size(), 1u);
    const std::string text = log.Texts().front();
    const std::string head = std::string(c.message) + ": " + path + ": ";
    EXPECT_EQ(text.substr(0, head.size()), head) << text;
    EXPECT_GT(text.size(), head.size()) << text;
    EXPECT_EQ(text.substr(head.size()).find(c.reason), 0u) << text;
    ExpectEmpty(dib);
    EXPECT_FALSE(PaletteAlive(hFirst));
}

INSTANTIATE_TEST_SUITE_P(Dib, RefusedFileTest, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Every cut of a file, and many single-byte changes of its headers, end in a
// clean refusal or in a bitmap whose blocks the file really held.

std::vector<std::string> SampleFiles()
{
    using bmp::Fields;
    return {
        Bytes([](Fields& f) { f.bitCount = 1; }),
        Bytes([](Fields& f) { f.bitCount = 8; f.clrUsed = 6; }),
        Bytes([](Fields& f) { f.bitCount = 4; f.compression = BI_RLE4; f.width = 5; f.height = 3; }),
        Bytes([](Fields& f) { f.bitCount = 16; f.compression = BI_BITFIELDS; f.clrUsed = 2; }),
        Bytes([](Fields& f) { f.headerSize = 124; f.bitCount = 8; f.clrUsed = 3; f.height = -2; }),
        Bytes([](Fields& f) { f.headerSize = 12; f.bitCount = 4; }),
    };
}

// What a loaded bitmap must satisfy whatever the file said.
void ExpectSound(const CDib& dib, size_t fileSize)
{
    ASSERT_NE(dib.GetInfoBytes(), nullptr);
    ASSERT_NE(dib.GetBits(), nullptr);
    // A converted core header may grow to 40 + 4 x 256 bytes; nothing else can outgrow the file.
    EXPECT_LE(dib.GetInfoSize(), std::max<size_t>(fileSize, 40 + 4 * 256));
    EXPECT_LE(dib.GetImageSize(), fileSize);
    EXPECT_GT(dib.GetImageSize(), 0u);
    const std::ptrdiff_t tableOffset = dib.GetColors() - dib.GetInfoBytes();
    EXPECT_GE(tableOffset, 40);
    EXPECT_LE(static_cast<size_t>(tableOffset) + 4 * static_cast<size_t>(dib.GetColorCount()), dib.GetInfoSize());
    EXPECT_EQ(dib.GetPalette() != nullptr, dib.GetColorCount() > 0);
    // Touch every kept byte: the sanitizer sees any block shorter than its size.
    unsigned sum = 0;
    for (DWORD i = 0; i < dib.GetInfoSize(); ++i)
        sum += dib.GetInfoBytes()[i];
    for (DWORD i = 0; i < dib.GetImageSize(); ++i)
        sum += dib.GetBits()[i];
    (void)sum;
    const CSize size = dib.GetPixelSize();
    EXPECT_GT(size.cx, 0);
    EXPECT_NE(size.cy, 0);
    // A bitmap kept is a bitmap every device draws: the decoder takes it.
    DECODEDDIB decoded;
    EXPECT_TRUE(AfxDecodeDib(dib.GetInfoBytes(), dib.GetInfoSize(), dib.GetBits(), dib.GetImageSize(), decoded));
}

void ExpectRefusedOrSound(CDib& dib, const MessageLog& log, BOOL loaded, size_t fileSize)
{
    if (loaded) {
        EXPECT_TRUE(log.Texts().empty());
        ExpectSound(dib, fileSize);
    } else {
        const std::vector<std::string> texts = log.Texts();
        ASSERT_EQ(texts.size(), 1u);
        const std::string& text = texts.front();
        const std::string first = FirstWords(text);
        EXPECT_TRUE(first == kInvalid || first == kReadError || first == kShortHeader || first == kTooLarge) << text;
        ExpectEmpty(dib);
    }
}

TEST(DibRobustnessTest, EveryCutOfAFileIsRefused)
{
    TempDir dir;
    for (const std::string& whole : SampleFiles()) {
        const DWORD offBits = static_cast<DWORD>(static_cast<BYTE>(whole[10]) | static_cast<BYTE>(whole[11]) << 8);
        for (size_t n = 0; n < whole.size(); ++n) {
            SCOPED_TRACE(::testing::Message() << "file of " << whole.size() << " bytes cut to " << n);
            MessageLog log;
            CDib dib;
            ASSERT_FALSE(ReadPath(dib, dir.Write("cut.bmp", whole.substr(0, n))));
            const char* expected = n < 14 ? kShortHeader : n < offBits ? kReadError : kInvalid;
            ASSERT_EQ(log.Texts().size(), 1u);
            EXPECT_EQ(FirstWords(log.Texts().front()), expected) << log.Texts().front();
            ExpectEmpty(dib);
        }
    }
}

TEST(DibRobustnessTest, ChangedHeaderBytesNeverOverrun)
{
    TempDir dir;
    const BYTE values[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
    int nLoaded = 0;
    int nRefused = 0;
    for (const std::string& original : SampleFiles()) {
        const DWORD biSize = static_cast<BYTE>(original[14]);
        const size_t nHeaderBytes = std::min(original.size(), 14 + static_cast<size_t>(biSize) + 12 + 8);
        for (size_t at = 0; at < nHeaderBytes; ++at) {
            for (BYTE value : values) {
                std::string changed = original;
                changed[at] = static_cast<char>(value);
                SCOPED_TRACE(::testing::Message() << "byte " << at << " set to " << int(value));
                MessageLog log;
                CDib dib;
                const BOOL loaded = ReadPath(dib, dir.Write("changed.bmp", changed));
                ExpectRefusedOrSound(dib, log, loaded, changed.size());
                (loaded ? nLoaded : nRefused)++;
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
    // Both ways are taken: the changes are neither all harmless nor all fatal.
    EXPECT_GT(nLoaded, 100);
    EXPECT_GT(nRefused, 100);
}

// ---------------------------------------------------------------------------
// Life of one object.

TEST(DibTest, EmptyObjectReportsNothing)
{
    CDib dib;
    ExpectEmpty(dib);
    dib.Clear();
    ExpectEmpty(dib);
}

TEST(DibTest, SecondReadReplacesTheFirst)
{
    MessageLog log;
    CDib dib;
    const HPALETTE hFirst = LoadSomething(dib);

    bmp::Fields second;
    second.width = 3;
    second.height = 7;
    second.xPelsPerMeter = 1000;
    ASSERT_TRUE(ReadBytes(dib, bmp::Make(second).bytes, "second.bmp"));
    EXPECT_FALSE(PaletteAlive(hFirst));
    EXPECT_EQ(dib.GetPalette(), nullptr);
    EXPECT_EQ(dib.GetColorCount(), 0);
    EXPECT_EQ(dib.GetPixelSize(), CSize(3, 7));
    EXPECT_EQ(dib.GetPelsPerMeter(), CSize(1000, 2835));
    EXPECT_EQ(dib.GetImageSize(), 12u * 7u);

    bmp::Fields third;
    third.bitCount = 4;
    ASSERT_TRUE(ReadBytes(dib, bmp::Make(third).bytes, "third.bmp"));
    ASSERT_NE(dib.GetPalette(), nullptr);
    EXPECT_EQ(GetPaletteEntries(dib.GetPalette(), 0, 100, nullptr), 16u);
    EXPECT_TRUE(log.Texts().empty());
}

TEST(DibTest, DestructorFreesThePalette)
{
    HPALETTE hPal = nullptr;
    {
        CDib dib;
        hPal = LoadSomething(dib);
        ASSERT_TRUE(PaletteAlive(hPal));
    }
    EXPECT_FALSE(PaletteAlive(hPal));
}

TEST(DibTest, FileErrorIsReadErrorAndLeavesTheObjectEmpty)
{
    CDib dib;
    const HPALETTE hFirst = LoadSomething(dib);
    MessageLog log;
    CFile closed; // reading it throws, as an input/output error would
    EXPECT_FALSE(dib.ReadBmp(&closed));
    // The system's own reason for the read that failed.
    EXPECT_EQ(log.Texts(), std::vector<std::string>{std::string(kReadError) + ": " + std::strerror(EBADF)});
    ExpectEmpty(dib);
    EXPECT_FALSE(PaletteAlive(hFirst));
}

TEST(DibTest, MessageBoxHasTheApplicationCaption)
{
    MessageLog log;
    CDib dib;
    EXPECT_FALSE(ReadBytes(dib, "BM"));
    ASSERT_EQ(log.Boxes().size(), 1u);
    EXPECT_EQ(log.Boxes().front().first, "Lumo");
    EXPECT_EQ(FirstWords(log.Boxes().front().second), kShortHeader);
}

TEST(DibTest, ReadsFromWhereTheFileStands)
{
    // The reader takes the file as it is positioned and bounds itself by what follows.
    const std::string bitmap = bmp::Make({}).bytes;
    TempDir dir;
    CFile file;
    ASSERT_TRUE(file.Open(dir.Write("t.bmp", "xyz" + bitmap).c_str(), CFile::modeRead));
    file.Seek(3, CFile::begin);
    MessageLog log;
    CDib dib;
    ASSERT_TRUE(dib.ReadBmp(&file));
    EXPECT_EQ(dib.GetImageSize(), 24u);
    EXPECT_TRUE(log.Texts().empty());
}

// A 124-byte header may point at a colour profile anywhere after itself.
TEST(DibTest, ProfileOutsideTheKeptBlockIsDropped)
{
    const DWORD kEmbedded = 0x4D424544; // 'MBED'
    const DWORD kSRGB = 0x73524742;
    const size_t kCSType = 14 + 56, kProfileData = 14 + 112, kProfileSize = 14 + 116;
    bmp::Fields f;
    f.headerSize = 124;
    f.gap = 16; // room for a profile inside the info block
    const bmp::File file = bmp::Make(f);
    const DWORD insideAt = file.offBits - 14 - 16;
    const DWORD afterImageAt = static_cast<DWORD>(file.bytes.size()) - 14;
    const struct {
        DWORD at;
        DWORD size;
        bool kept;
    } table[] = {{insideAt, 16, true}, {insideAt, 17, false}, {afterImageAt, 32, false}, {0xFFFFFFF0, 0x20, false}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.at);
        std::string bytes = file.bytes;
        bytes.append(32, 'P');
        bmp::Patch32(bytes, kCSType, kEmbedded);
        bmp::Patch32(bytes, kProfileData, row.at);
        bmp::Patch32(bytes, kProfileSize, row.size);
        MessageLog log;
        CDib dib;
        ASSERT_TRUE(ReadBytes(dib, bytes));
        const std::string info(reinterpret_cast<const char*>(dib.GetInfoBytes()), dib.GetInfoSize());
        if (row.kept) {
            EXPECT_EQ(info, bytes.substr(14, file.offBits - 14));
        } else {
            std::string expected = bytes;
            bmp::Patch32(expected, kCSType, kSRGB);
            bmp::Patch32(expected, kProfileData, 0);
            bmp::Patch32(expected, kProfileSize, 0);
            EXPECT_EQ(info, expected.substr(14, file.offBits - 14));
        }
    }
}

// What a file holds between its colour table and its pixels is not kept past
// 64 KiB: the picture is the same whatever the gap, and the block is bounded.
TEST(DibTest, LongGapBeforeThePixelsIsSkipped)
{
    constexpr size_t kKept = 64 * 1024;
    bmp::Fields f = bmp::Of(5, 3, 8, BI_RGB, 6);
    const bmp::File plain = bmp::Make(f);
    for (const DWORD nGap : {DWORD{kKept - 64}, DWORD{kKept - 63}, DWORD{3} << 20}) {
        SCOPED_TRACE(nGap);
        f.gap = nGap;
        const bmp::File file = bmp::Make(f);
        MessageLog log;
        CDib dib;
        ASSERT_TRUE(ReadBytes(dib, file.bytes));
        EXPECT_TRUE(log.Texts().empty());
        EXPECT_EQ(dib.GetInfoSize(), std::min<size_t>(file.offBits - 14, kKept));
        const std::string info(reinterpret_cast<const char*>(dib.GetInfoBytes()), dib.GetInfoSize());
        EXPECT_EQ(info, file.bytes.substr(14, dib.GetInfoSize()));
        EXPECT_EQ(dib.GetColorCount(), 6);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(dib.GetBits()), dib.GetImageSize()),
                  plain.bytes.substr(plain.offBits));
    }
}

// The colour count step on its own, for bit counts no reader lets through.
class ColourCounter : public CDib {
public:
    using CDib::CountColors;
};

TEST(DibTest, ColourCountFollowsBitCountWhenClrUsedIsZero)
{
    MessageLog log;
    ColourCounter dib;
    ASSERT_TRUE(ReadBytes(dib, bmp::Make({}).bytes)); // 24 bits, biClrUsed 0
    const struct {
        WORD bits;
        int colors;
    } table[] = {{1, 2}, {2, 4}, {4, 16}, {8, 256}, {16, 0}, {24, 0}, {32, 0}, {0, 0}, {3, 0}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.bits);
        dib.Clear();
        ASSERT_TRUE(ReadBytes(dib, bmp::Make({}).bytes));
        dib.CountColors(row.bits);
        EXPECT_EQ(dib.GetColorCount(), row.colors);
    }
}

} // namespace
