// The decoded bitmap is kept while the same bytes come back: the same bytes
// in other buffers give the very same picture, any changed byte a new one,
// and drawing a form on page after page decodes it once.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <string>

#include "BmpWriter.h"
#include "DecodedPixels.h"
#include "TestSupport.h"
#include "dib/Dib.h"
#include "platform/drawing/CDC.h"
#include "platform/windows/PainterDevice.h"
#include "platform/drawing/DibCache.h"

namespace {

std::shared_ptr<const DECODEDDIB> DecodedFor(const dibtest::Blocks& blocks, ULONGLONG nBitsId = 0)
{
    return AfxDecodedDibFor(reinterpret_cast<const BYTE*>(blocks.info.data()), blocks.info.size(),
                            reinterpret_cast<const BYTE*>(blocks.bits.data()), blocks.bits.size(), nBitsId);
}

dibtest::Blocks Picture()
{
    bmp::Fields f;
    f.width = 5;
    f.height = 3;
    f.bitCount = 8;
    f.clrUsed = 40;
    return dibtest::Split(bmp::Make(f).bytes);
}

TEST(DibCacheTest, SameBytesGiveTheSamePicture)
{
    dibtest::Blocks a = Picture();
    const dibtest::Blocks b = a; // the same bytes in other buffers
    const auto first = DecodedFor(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DecodedFor(b), first);
    EXPECT_EQ(DecodedFor(a), first);
}

TEST(DibCacheTest, AnyChangedByteDecodesAnew)
{
    const dibtest::Blocks original = Picture();
    const auto first = DecodedFor(original);
    ASSERT_NE(first, nullptr);

    // A changed pixel in the same buffer, at the same address.
    dibtest::Blocks changed = original;
    const auto before = DecodedFor(changed);
    ASSERT_EQ(before, first);
    changed.bits[0] = static_cast<char>(changed.bits[0] ^ 1);
    const auto pixel = DecodedFor(changed);
    ASSERT_NE(pixel, nullptr);
    EXPECT_NE(pixel, first);
    EXPECT_NE(pixel->rows, first->rows);

    // A changed colour: the one of the first pixel.
    dibtest::Blocks colour = original;
    const size_t nEntry = 40 + 4 * static_cast<size_t>(static_cast<BYTE>(original.bits[0]));
    colour.info[nEntry] = static_cast<char>(colour.info[nEntry] ^ 0xFF);
    const auto recoloured = DecodedFor(colour);
    ASSERT_NE(recoloured, nullptr);
    EXPECT_NE(recoloured, first);
    EXPECT_NE(dibtest::Pixels(*recoloured), dibtest::Pixels(*first));

    // One byte more of image: the same pixels, but other bytes.
    dibtest::Blocks longer = original;
    longer.bits += '\0';
    const auto extended = DecodedFor(longer);
    EXPECT_NE(extended, first);
    EXPECT_EQ(extended->rows, first->rows);

    // Only the last bitmap is kept: the first comes back decoded anew, the same.
    const auto again = DecodedFor(original);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->rows, first->rows);
    EXPECT_EQ(DecodedFor(original), again);
}

TEST(DibCacheTest, UndecodableBytesGiveNull)
{
    dibtest::Blocks broken = Picture();
    broken.bits.resize(3);
    EXPECT_EQ(DecodedFor(broken), nullptr);
    EXPECT_EQ(DecodedFor(broken), nullptr);
    EXPECT_NE(DecodedFor(Picture()), nullptr);
    EXPECT_EQ(AfxDecodedDibFor(nullptr, 10, nullptr, 0), nullptr);
}

// Pages of a job draw the same form: each page is drawn right, and the
// picture decoded before the first page is still the one kept after the last.
TEST(DibCacheTest, PagesDrawTheFormWithoutDecodingItAgain)
{
    MessageLog log;
    TempDir dir;
    bmp::Fields f;
    f.width = 4;
    f.height = 2;
    f.bitCount = 24;
    f.image = dibtest::Hex("0000FF 0000FF 0000FF 0000FF  FF0000 FF0000 FF0000 FF0000"); // red below blue
    CFile in;
    ASSERT_TRUE(in.Open(dir.Write("form.bmp", bmp::Make(f).bytes).c_str(), CFile::modeRead));
    CDib dib;
    ASSERT_TRUE(dib.ReadBmp(&in));
    const auto decoded = AfxDecodedDibFor(dib.GetInfoBytes(), dib.GetInfoSize(), dib.GetBits(), dib.GetImageSize());
    ASSERT_NE(decoded, nullptr);

    for (int page = 0; page < 3; ++page) {
        QImage canvas(QSize(8, 8), QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        CDC dc;
        dc.Attach(AfxCreatePainterDC(&painter, 96, 96, QSizeF(canvas.size())));
        EXPECT_TRUE(dib.DrawStretched(&dc, CPoint(2, 2), CSize(4, 2)));
        dc.DeleteDC();
        painter.end();
        EXPECT_EQ(canvas.pixelColor(3, 2), QColor(Qt::blue)) << "page " << page;
        EXPECT_EQ(canvas.pixelColor(3, 3), QColor(Qt::red)) << "page " << page;
        EXPECT_EQ(canvas.pixelColor(3, 4), QColor(Qt::white)) << "page " << page;
    }
    EXPECT_EQ(AfxDecodedDibFor(dib.GetInfoBytes(), dib.GetInfoSize(), dib.GetBits(), dib.GetImageSize()), decoded);
}

// Bytes whose owner gives them an id are known again by it, unread: the
// owner has said they stay as they are. A new id with the same bytes still
// finds the same picture; with other bytes, a new one.
TEST(DibCacheTest, OwnersIdStandsForTheBytes)
{
    dibtest::Blocks blocks = Picture();
    const ULONGLONG nFirst = AfxNewBitmapId();
    const auto first = DecodedFor(blocks, nFirst);
    ASSERT_NE(first, nullptr);
    const dibtest::Blocks original = blocks;
    blocks.bits[0] = static_cast<char>(blocks.bits[0] ^ 1);
    EXPECT_EQ(DecodedFor(blocks, nFirst), first);

    const ULONGLONG nSecond = AfxNewBitmapId();
    EXPECT_NE(nSecond, nFirst);
    EXPECT_EQ(DecodedFor(original, nSecond), first);
    const auto changed = DecodedFor(blocks, AfxNewBitmapId());
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed, first);
    EXPECT_NE(changed->rows, first->rows);
}

} // namespace
