// Bitmaps drawn through the device context come out as Qt reads the file:
// upright, whole, in place; files that cannot be drawn draw nothing and
// never fault.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "BmpWriter.h"
#include "TestSupport.h"
#include "dib/Dib.h"
#include "platform/drawing/CDC.h"
#include "platform/windows/PainterDevice.h"
#include "RecordingDC.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSuite = fs::path(LUMO_TESTDATA) / "bmpsuite";

std::vector<fs::path> SuiteFiles(const char* folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kSuite / folder))
        if (entry.path().extension() == ".bmp")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Draws the bitmap 1:1 at (x, y) of a white canvas in device pixels, the way
// the painters do: MM_TEXT here, so the extent runs downward.
QImage DrawOnCanvas(CDib& dib, QSize canvas, int x, int y, int scale = 1)
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    CDC dc;
    dc.Attach(AfxCreatePainterDC(&painter, 96, 96, QSizeF(canvas)));
    const CSize size = dib.GetPixelSize();
    dib.DrawStretched(&dc, CPoint(x, y), CSize(size.cx * scale, std::abs(size.cy) * scale));
    dc.DeleteDC();
    painter.end();
    return image;
}

QImage Expected(const QImage& picture, QSize canvas, int x, int y)
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(QPoint(x, y), picture);
    painter.end();
    return image;
}

class DibDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::is_directory(kSuite))
            GTEST_SKIP() << "BMP Suite not found at " << kSuite;
    }
    MessageLog log;
};

TEST_F(DibDrawingTest, GoodFilesDrawAsTheFileSays)
{
    for (const fs::path& file : SuiteFiles("g")) {
        CDib dib;
        CFile in;
        ASSERT_TRUE(in.Open(file.c_str(), CFile::modeRead));
        ASSERT_TRUE(dib.ReadBmp(&in)) << file;
        const QImage picture(QString::fromStdString(file.string()));
        ASSERT_FALSE(picture.isNull()) << file;
        const QSize canvas = picture.size() + QSize(20, 20);
        EXPECT_TRUE(DrawOnCanvas(dib, canvas, 7, 5) == Expected(picture, canvas, 7, 5)) << file.filename();
    }
}

TEST_F(DibDrawingTest, QuestionableFilesNeverFault)
{
    for (const fs::path& file : SuiteFiles("q")) {
        CDib dib;
        CFile in;
        ASSERT_TRUE(in.Open(file.c_str(), CFile::modeRead));
        dib.ReadBmp(&in);
        DrawOnCanvas(dib, QSize(200, 200), 0, 0, 2);
    }
}

TEST_F(DibDrawingTest, UpwardExtentIsMirrored)
{
    // Under a y-up mapping a negative extent shows the picture upright; the
    // same picture drawn with a positive extent there comes out upside down.
    const fs::path file = kSuite / "g" / "rgb24.bmp";
    CDib dib;
    CFile in;
    ASSERT_TRUE(in.Open(file.c_str(), CFile::modeRead));
    ASSERT_TRUE(dib.ReadBmp(&in));
    const QImage picture(QString::fromStdString(file.string()));
    const QSize size = picture.size();
    for (bool upright : {true, false}) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        CDC dc;
        // 2540 dpi: one hundredth of a millimetre is one pixel.
        dc.Attach(AfxCreatePainterDC(&painter, 2540, 2540, QSizeF(size)));
        dc.SetMapMode(MM_HIMETRIC);
        const int h = size.height();
        dib.DrawStretched(&dc, CPoint(0, upright ? 0 : -h), CSize(size.width(), upright ? -h : h));
        dc.DeleteDC();
        painter.end();
        const QImage expected = Expected(upright ? picture : picture.mirrored(false, true), size, 0, 0);
        EXPECT_TRUE(image == expected) << (upright ? "upright" : "mirrored");
    }
}

TEST_F(DibDrawingTest, EmptyBitmapDrawsNothing)
{
    CDib dib;
    CDC dc;
    dc.Attach(AfxCreateRecordingDC(96, 100, 100));
    EXPECT_EQ(dib.SelectAndRealize(&dc, FALSE), 0u);
    EXPECT_FALSE(dib.DrawStretched(&dc, CPoint(0, 0), CSize(10, 10)));
    EXPECT_TRUE(AfxGetRecordedCalls(dc.m_hDC).empty());
}

TEST_F(DibDrawingTest, PaletteSelectedAndRealized)
{
    CDib dib;
    CFile in;
    ASSERT_TRUE(in.Open((kSuite / "g" / "pal8.bmp").c_str(), CFile::modeRead));
    ASSERT_TRUE(dib.ReadBmp(&in));
    CDC dc;
    dc.Attach(AfxCreateRecordingDC(96, 100, 100));
    EXPECT_EQ(dib.SelectAndRealize(&dc, FALSE), 252u); // pal8.bmp holds 252 colours
    EXPECT_TRUE(dib.DrawStretched(&dc, CPoint(10, -20), CSize(300, -400)));
    const auto& calls = AfxGetRecordedCalls(dc.m_hDC);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].op, RecordedCall::selectPalette);
    EXPECT_EQ(calls[0].nValue, FALSE);
    EXPECT_EQ(calls[1].op, RecordedCall::realizePalette);
    EXPECT_EQ(calls[2].op, RecordedCall::selectPalette);
    EXPECT_EQ(calls[2].nValue, TRUE); // as a background palette, not realized
    EXPECT_EQ(calls[3].op, RecordedCall::stretchDIBits);
    EXPECT_EQ(calls[3].pt.x, 10);
    EXPECT_EQ(calls[3].pt.y, -20);
    EXPECT_EQ(calls[3].size.cx, 300);
    EXPECT_EQ(calls[3].size.cy, -400);
    EXPECT_EQ(calls[3].source.cx, 127);
    EXPECT_EQ(calls[3].source.cy, 64);
}

// The bytes drawn carry an id, the same on every page, new with every read:
// the devices know the form again without reading it.
TEST(DibDrawingIdTest, EveryReadGivesTheDrawnBytesANewId)
{
    TempDir dir;
    const std::string path = dir.Write("modulo.bmp", bmp::Make(bmp::Of(4, 2, 24)).bytes);
    CDib dib;
    CDC dc;
    dc.Attach(AfxCreateRecordingDC(96, 100, 100));
    for (int nRead = 0; nRead < 2; ++nRead) {
        CFile in;
        ASSERT_TRUE(in.Open(path.c_str(), CFile::modeRead));
        ASSERT_TRUE(dib.ReadBmp(&in));
        for (int nPage = 0; nPage < 2; ++nPage)
            ASSERT_TRUE(dib.DrawStretched(&dc, CPoint(0, 0), CSize(10, -10)));
    }
    std::vector<ULONGLONG> ids;
    for (const RecordedCall& call : AfxGetRecordedCalls(dc.m_hDC))
        if (call.op == RecordedCall::stretchDIBits)
            ids.push_back(call.nBitsId);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_NE(ids[0], 0u);
    EXPECT_EQ(ids[1], ids[0]);
    EXPECT_NE(ids[2], ids[0]);
    EXPECT_EQ(ids[3], ids[2]);
}

// A destination whose far corner lies beyond the 32-bit range is drawn as
// far as the device reaches, without overflow.
TEST(DibDrawingLimitsTest, FarCornerBeyond32Bits)
{
    MessageLog log;
    TempDir dir;
    bmp::Fields black;
    black.width = 2;
    black.height = 2;
    black.image = std::string(bmp::RowBytes(black) * 2, '\0');
    CFile in;
    ASSERT_TRUE(in.Open(dir.Write("black.bmp", bmp::Make(black).bytes).c_str(), CFile::modeRead));
    CDib dib;
    ASSERT_TRUE(dib.ReadBmp(&in));

    QImage image(QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    CDC dc;
    dc.Attach(AfxCreatePainterDC(&painter, 96, 96, QSizeF(image.size())));
    EXPECT_TRUE(dib.DrawStretched(&dc, CPoint(10, 10), CSize(INT32_MAX, INT32_MAX)));
    dc.DeleteDC();
    painter.end();
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
}

} // namespace
