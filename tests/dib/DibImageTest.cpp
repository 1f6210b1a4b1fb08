// Decoded bitmaps as Qt images: the same pixels in the format of their
// kind, and the part a drawing shows kept from one page to the next.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "DecodedPixels.h"
#include "platform/windows/DibImage.h"

namespace {

std::vector<std::uint32_t> QImagePixels(const QImage& image)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(image.pixel(x, y) & 0xFFFFFF);
    return pixels;
}

DECODEDDIB Decode(bmp::Fields f)
{
    DECODEDDIB dib;
    EXPECT_TRUE(dibtest::Split(bmp::Make(f).bytes).Decode(dib));
    return dib;
}


TEST(DibImageTest, SamePixelsInTheFormatOfTheirKind)
{
    struct Kind {
        const char* name;
        bmp::Fields fields;
        QImage::Format format;
    };
    bmp::Fields rle = bmp::Of(9, 4, 8, BI_RLE8, 7);
    rle.image = dibtest::Hex("03 01  00 00  00 03 02 03 04 00  00 02 02 01  02 06  00 01");
    const std::vector<Kind> kinds = {
        {"1 bit", bmp::Of(13, 3, 1), QImage::Format_Mono},
        {"1 bit, one colour", bmp::Of(13, 3, 1, BI_RGB, 1), QImage::Format_Mono},
        {"2 bits", bmp::Of(7, 3, 2), QImage::Format_Indexed8},
        {"4 bits, 5 colours", bmp::Of(7, 3, 4, BI_RGB, 5), QImage::Format_Indexed8},
        {"8 bits", bmp::Of(7, -3, 8), QImage::Format_Indexed8},
        {"RLE8 with white added", rle, QImage::Format_Indexed8},
        {"16 bits", bmp::Of(5, 3, 16, BI_BITFIELDS), QImage::Format_RGB32},
        {"24 bits", bmp::Of(5, 3, 24), QImage::Format_RGB32},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const DECODEDDIB dib = Decode(k.fields);
        const QImage image = AfxDibToQImage(dib);
        EXPECT_EQ(image.format(), k.format);
        EXPECT_EQ(image.size(), QSize(dib.nWidth, dib.nHeight));
        EXPECT_EQ(QImagePixels(image), dibtest::Pixels(dib));
    }
}

TEST(DibImageTest, ShownPartIsCutMirroredAndKept)
{
    bmp::Fields f = bmp::Of(3, 2, 24);
    // Bottom row: red, green, blue; top row: white, black, grey.
    f.image = dibtest::Hex("0000FF 00FF00 FF0000 000000  FFFFFF 000000 808080 000000");
    const auto dib = std::make_shared<const DECODEDDIB>(Decode(f));
    const std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF, grey = 0x808080;

    const QImage whole = AfxDibImage(dib, QRect(0, 0, 3, 2), false, false);
    EXPECT_EQ(QImagePixels(whole), (std::vector<std::uint32_t>{white, 0, grey, red, green, blue}));
    // Asked again the same way: the very same image, not a new conversion.
    EXPECT_EQ(AfxDibImage(dib, QRect(0, 0, 3, 2), false, false).cacheKey(), whole.cacheKey());

    EXPECT_EQ(QImagePixels(AfxDibImage(dib, QRect(1, 1, 2, 1), false, false)),
              (std::vector<std::uint32_t>{green, blue}));
    EXPECT_EQ(QImagePixels(AfxDibImage(dib, QRect(0, 0, 3, 2), true, false)),
              (std::vector<std::uint32_t>{grey, 0, white, blue, green, red}));
    EXPECT_EQ(QImagePixels(AfxDibImage(dib, QRect(0, 0, 3, 2), false, true)),
              (std::vector<std::uint32_t>{red, green, blue, white, 0, grey}));
    const QImage both = AfxDibImage(dib, QRect(0, 0, 3, 2), true, true);
    EXPECT_EQ(QImagePixels(both), (std::vector<std::uint32_t>{blue, green, red, grey, 0, white}));
    EXPECT_EQ(AfxDibImage(dib, QRect(0, 0, 3, 2), true, true).cacheKey(), both.cacheKey());

    EXPECT_TRUE(AfxDibImage(nullptr, QRect(0, 0, 3, 2), false, false).isNull());
}

} // namespace
