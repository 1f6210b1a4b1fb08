// The one reader of BMP headers: what it takes from each layout, and what it
// refuses with which kind of error and a reason.
#include <gtest/gtest.h>

#include <string>

#include "BmpWriter.h"
#include "platform/drawing/BmpHeader.h"

namespace {

// Checks the two header readers, AfxReadBmpFileHeader and AfxReadBmpInfoHeader, against files that
// bmp::Make writes from chosen fields. A case's fields become a file, InfoBlock cuts away the file
// header, and the reader's result is compared with those fields or with an expected refusal. The
// refusal tests damage a good file by cutting or patching it, or ask the writer for fields that no
// valid file has. Each table row carries what its failure message needs to tell the cases apart.
const BYTE* Bytes(const std::string& s)
{
    return reinterpret_cast<const BYTE*>(s.data());
}

// The info block of a written file: from the file header's end to the image.
std::string InfoBlock(const bmp::File& file)
{
    // The block runs up to the image, so it also holds any masks, colour table and gap. An 8-bit
    // file with a 40-byte header has offBits 14 + 40 + 1024 = 1078, which gives a block of 1064
    // bytes.
    return file.bytes.substr(BITMAPFILEHEADER_SIZE, file.offBits - BITMAPFILEHEADER_SIZE);
}

// The info block of a file with these fields and no image.
std::string InfoBlock(bmp::Fields fields)
{
    // An image that is set but empty stops Make from generating rows. The case of width -4 depends
    // on this: cast to unsigned, that width would ask for an enormous image.
    fields.image = std::string();
    return InfoBlock(bmp::Make(fields));
}

TEST(BmpHeaderTest, FileHeaderGivesWhereTheImageStarts)
{
    const bmp::File file = bmp::Make(bmp::Of(4, 2, 8));
    const auto header = AfxReadBmpFileHeader(Bytes(file.bytes), file.bytes.size());
    ASSERT_TRUE(header);
    // For 4 x 2 at 8 bits the writer puts the image at 1078, so the info block is 1064 bytes. Two
    // rows of 4 bytes bring the file to 1086.
    EXPECT_EQ(header->nOffBits, file.offBits);
    EXPECT_EQ(header->InfoBlockSize(), file.offBits - BITMAPFILEHEADER_SIZE);
    EXPECT_EQ(header->nSize, file.bytes.size());
}

TEST(BmpHeaderTest, FileHeaderRefusals)
{
    const std::string good = bmp::Make(bmp::Of(4, 2, 24)).bytes;
    std::string notBm = good;
    notBm[0] = 'P';
    std::string offsetInHeader = good;
    // Offset 10 holds the image's start. 14 + 12 - 1 = 25 is one byte less than the file header
    // and the smallest info header take together.
    bmp::Patch32(offsetInHeader, 10, BITMAPFILEHEADER_SIZE + BITMAPCOREHEADER_SIZE - 1);
    struct Case {
        const char* name;
        std::string bytes;
        BmpHeaderError::Kind kind;
    } cases[] = {
        {"empty", "", BmpHeaderError::Kind::shortHeader},
        {"13 bytes", good.substr(0, 13), BmpHeaderError::Kind::shortHeader},
        {"not BM", notBm, BmpHeaderError::Kind::notBmp},
        {"image inside the headers", offsetInHeader, BmpHeaderError::Kind::invalid},
    };
    for (const Case& c : cases) {
        const auto header = AfxReadBmpFileHeader(Bytes(c.bytes), c.bytes.size());
        // Fatal, because Error() is read next and only a refused result has one.
        ASSERT_FALSE(header) << c.name;
        EXPECT_EQ(header.Error().kind, c.kind) << c.name;
        EXPECT_STRNE(header.Error().pszReason, "") << c.name;
    }
    // No data at all must give a refusal too, without the pointer being read.
    EXPECT_FALSE(AfxReadBmpFileHeader(nullptr, 0));
}

TEST(BmpHeaderTest, InfoHeaderOfEveryLayout)
{
    // The table offset is the header size, plus 12 when a 40-byte header is followed by bit-field
    // masks: 40 + 12 = 52. The 56-byte header holds its masks itself, so its table starts at 56.
    // Core files have 3-byte entries, and indexed files report a red mask of 0.
    struct Case {
        bmp::Fields fields;
        size_t nTableOffset;
        size_t nEntryBytes;
        DWORD redMask;
    } cases[] = {
        {bmp::Of(5, 3, 8, BI_RGB, 0, 12), 12, 3, 0},
        {bmp::Of(5, 3, 24, BI_RGB, 0, 12), 12, 3, 0x00FF0000},
        {bmp::Of(5, -3, 4), 40, 4, 0},
        {bmp::Of(5, 3, 16), 40, 4, 0x7C00},
        {bmp::Of(5, 3, 16, BI_BITFIELDS), 52, 4, 0xF800},
        {bmp::Of(5, 3, 32, BI_BITFIELDS, 0, 56), 56, 4, 0x00FF0000},
        {bmp::Of(5, 3, 8, BI_RLE8, 7, 108), 108, 4, 0},
        {bmp::Of(5, 3, 4, BI_RLE4, 0, 124), 124, 4, 0},
    };
    for (const Case& c : cases) {
        const std::string block = InfoBlock(c.fields);
        const auto header = AfxReadBmpInfoHeader(Bytes(block), block.size());
        ASSERT_TRUE(header) << c.fields.headerSize << " " << c.fields.bitCount;
        EXPECT_EQ(header->nHeaderSize, c.fields.headerSize);
        EXPECT_EQ(header->IsCore(), c.fields.headerSize == BITMAPCOREHEADER_SIZE);
        EXPECT_EQ(header->nWidth, c.fields.width);
        EXPECT_EQ(header->nHeight, c.fields.height);
        // Every case has a height of 3 or -3: Rows() drops the sign, while nHeight keeps it for
        // IsTopDown().
        EXPECT_EQ(header->Rows(), 3u);
        EXPECT_EQ(header->IsTopDown(), c.fields.height < 0);
        EXPECT_EQ(header->nBitCount, c.fields.bitCount);
        EXPECT_EQ(header->nCompression, c.fields.compression);
        // The count is expected as the file states it: 7 stays 7, and 0 is not replaced by the 256
        // that 8 bits imply.
        EXPECT_EQ(header->nClrUsed, c.fields.clrUsed);
        EXPECT_EQ(header->nTableOffset, c.nTableOffset);
        EXPECT_EQ(header->nEntryBytes, c.nEntryBytes);
        EXPECT_EQ(header->masks[0], c.redMask);
    }
}

TEST(BmpHeaderTest, InfoHeaderRefusals)
{
    const std::string v4 = InfoBlock(bmp::Of(4, 2, 24, BI_RGB, 0, 108));
    // This block is 40 + 12 = 52 bytes long, so the case that keeps 50 of them cuts into the last
    // mask.
    const std::string outerMasks = InfoBlock(bmp::Of(4, 2, 32, BI_BITFIELDS));
    std::string unknownSize = v4;
    // The size field comes first in the block. 64 is less than the 108 bytes present, so the
    // refusal must come from the size itself and not from missing data.
    bmp::Patch32(unknownSize, 0, 64);
    struct Case {
        const char* name;
        std::string block;
    } cases[] = {
        {"no size field", "\x28\0\0"},
        {"unknown header size", unknownSize},
        {"header cut short", v4.substr(0, 100)},
        {"core header cut short", InfoBlock(bmp::Of(4, 2, 24, BI_RGB, 0, 12)).substr(0, 11)},
        {"core width 0", InfoBlock(bmp::Of(0, 2, 24, BI_RGB, 0, 12))},
        {"core 16 bits", InfoBlock(bmp::Of(4, 2, 16, BI_RGB, 0, 12))},
        {"width 0", InfoBlock(bmp::Of(0, 2, 24))},
        {"width below 0", InfoBlock(bmp::Of(-4, 2, 24))},
        {"height 0", InfoBlock(bmp::Of(4, 0, 24))},
        {"RLE8 of 4 bits", InfoBlock(bmp::Of(4, 2, 4, BI_RLE8))},
        {"bit fields of 24 bits", InfoBlock(bmp::Of(4, 2, 24, BI_BITFIELDS))},
        {"JPEG", InfoBlock(bmp::Of(4, 2, 24, BI_JPEG))},
        {"3 bits", InfoBlock(bmp::Of(4, 2, 3))},
        {"no room for the masks", outerMasks.substr(0, 50)},
    };
    for (const Case& c : cases) {
        const auto header = AfxReadBmpInfoHeader(Bytes(c.block), c.block.size());
        ASSERT_FALSE(header) << c.name;
        // Unlike the file header, a block cut short is reported here as invalid, not as
        // shortHeader.
        EXPECT_EQ(header.Error().kind, BmpHeaderError::Kind::invalid) << c.name;
        EXPECT_STRNE(header.Error().pszReason, "") << c.name;
    }
    EXPECT_FALSE(AfxReadBmpInfoHeader(nullptr, 0));
}

} // namespace
