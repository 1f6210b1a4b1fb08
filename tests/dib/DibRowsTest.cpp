// A picture read one row at a time, as a PDF image is written: every row,
// read in any order, is byte for byte the row of the whole decoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmpWriter.h"
#include "DecodedPixels.h"
#include "platform/drawing/DibDecoder.h"

namespace {

struct Kind {
    const char* name;
    bmp::Fields fields;
};

std::vector<Kind> Kinds()
{
    bmp::Fields rle8 = bmp::Of(9, 4, 8, BI_RLE8, 7);
    rle8.image = dibtest::Hex("03 01  00 00  00 03 02 03 04 00  00 02 02 01  02 06  00 01");
    bmp::Fields bitfields32 = bmp::Of(6, 3, 32, BI_BITFIELDS, 0, 56);
    return {
        {"1 bit", bmp::Of(13, 3, 1)},
        {"2 bits", bmp::Of(7, 3, 2)},
        {"4 bits, 5 colours", bmp::Of(7, 3, 4, BI_RGB, 5)},
        {"8 bits, 40 colours, top-down", bmp::Of(7, -3, 8, BI_RGB, 40)},
        {"RLE8 with white added", rle8},
        {"RLE4", bmp::Of(6, 5, 4, BI_RLE4)},
        {"16 bits, 5-6-5", bmp::Of(5, 3, 16, BI_BITFIELDS)},
        {"24 bits", bmp::Of(5, 3, 24)},
        {"24 bits, top-down", bmp::Of(5, -4, 24)},
        {"32 bits, masks", bitfields32},
    };
}

TEST(DibRowsTest, EveryRowInAnyOrderIsTheWholeDecodingsRow)
{
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        const dibtest::Blocks blocks = dibtest::Split(bmp::Make(k.fields).bytes);
        DECODEDDIB whole;
        ASSERT_TRUE(blocks.Decode(whole));

        CDibRows rows;
        ASSERT_TRUE(rows.Open(reinterpret_cast<const BYTE*>(blocks.info.data()), blocks.info.size(),
                              reinterpret_cast<const BYTE*>(blocks.bits.data()), blocks.bits.size()));
        EXPECT_EQ(rows.Width(), whole.nWidth);
        ASSERT_EQ(rows.Height(), whole.nHeight);
        EXPECT_EQ(rows.BitsPerIndex(), whole.nBitsPerIndex);
        ASSERT_EQ(rows.Stride(), whole.nStride);
        ASSERT_EQ(rows.Palette().size(), whole.palette.size());
        for (size_t i = 0; i < whole.palette.size(); ++i)
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&rows.Palette()[i]), 4),
                      std::string(reinterpret_cast<const char*>(&whole.palette[i]), 4));
        // Bottom row first, into bytes that hold something else.
        for (int y = rows.Height() - 1; y >= 0; --y) {
            std::vector<BYTE> row(rows.Stride(), 0xA5);
            rows.ReadRow(y, row.data());
            EXPECT_EQ(row, std::vector<BYTE>(whole.Row(y), whole.Row(y) + whole.nStride)) << "row " << y;
        }
    }
}

TEST(DibRowsTest, RefusesWhatTheDecoderRefuses)
{
    bmp::Fields shortImage = bmp::Of(5, 3, 24);
    shortImage.image = std::string(20, '\x10'); // rows of 16 bytes: one row is missing
    bmp::Fields noColours = bmp::Of(4, 2, 8, BI_RGB, 0);
    noColours.tableEntries = 0;
    const bmp::Fields pastTheBound = bmp::Of(65536, 2049, 8, BI_RLE8, 2);
    for (const bmp::Fields& f : {shortImage, noColours, pastTheBound}) {
        const dibtest::Blocks blocks = dibtest::Split(bmp::Make(f).bytes);
        DECODEDDIB whole;
        CDibRows rows;
        EXPECT_FALSE(blocks.Decode(whole));
        EXPECT_FALSE(rows.Open(reinterpret_cast<const BYTE*>(blocks.info.data()), blocks.info.size(),
                               reinterpret_cast<const BYTE*>(blocks.bits.data()), blocks.bits.size()));
    }
}

} // namespace
