#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ViewSupport.h"
#include "dib/BmpWriter.h"
#include "platform/drawing/CDC.h"
#include "platform/framework/CPrintInfo.h"
#include "view/CartaView.h"
#include "view/CharGrid.h"
#include "RecordingDC.h"

namespace {

struct Glyph {
    int x, y;
    std::string text;
    int weight;
    int underline;
    bool operator==(const Glyph&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Glyph& g)
{
    return os << "(" << g.x << "," << g.y << " '" << g.text << "' w" << g.weight << " u" << g.underline << ")";
}

// A view over a text, prepared as a print job prepares it, painting into a
// recording context.
class Painter {
public:
    explicit Painter(const std::string& text, int pitch = 10)
    {
        view.m_nPitch = pitch;
        OpenText(view, dir.Write("t.txt", text));
    }

    // Paints page n into a fresh recording context, an A4 sheet unless
    // told otherwise; returns what was drawn.
    std::vector<Glyph> Paint(UINT nPage, int nWidthMm = 210, int nHeightMm = 297)
    {
        CDC dc;
        dc.Attach(AfxCreateRecordingDC(1440, nWidthMm, nHeightMm));
        info.m_nCurPage = nPage;
        view.OnPrint(&dc, &info);
        calls = AfxGetRecordedCalls(dc.m_hDC);
        std::vector<Glyph> glyphs;
        LOGFONTA font{};
        for (const RecordedCall& call : calls) {
            if (call.op == RecordedCall::selectFont)
                font = call.font;
            // A run of characters steps by the font's width, one column each.
            if (call.op == RecordedCall::textOut)
                for (size_t k = 0; k < call.strText.size(); ++k)
                    glyphs.push_back({call.pt.x + static_cast<int>(k) * call.font.lfWidth, call.pt.y,
                                      call.strText.substr(k, 1), static_cast<int>(call.font.lfWeight),
                                      call.font.lfUnderline});
        }
        return glyphs;
    }

    // Reads a BMP file into the view, places it with these words and paints
    // page 1: the call that drew the bitmap, null when none did.
    const RecordedCall* PlaceBitmap(const std::string& bytes, int x, int y, int cx, int cy)
    {
        const std::string path = dir.Write("form.bmp", bytes);
        CFile file;
        if (!file.Open(path.c_str(), CFile::modeRead) || !view.m_dib.ReadBmp(&file))
            return nullptr;
        view.m_nBmpX = x;
        view.m_nBmpY = y;
        view.m_nBmpCx = cx;
        view.m_nBmpCy = cy;
        Paint(1);
        const auto it = std::find_if(calls.begin(), calls.end(),
                                     [](const RecordedCall& call) { return call.op == RecordedCall::stretchDIBits; });
        return it == calls.end() ? nullptr : &*it;
    }

    TempDir dir;
    CCartaView view;
    CPrintInfo info;
    std::vector<RecordedCall> calls;
};

TEST(PagePainterTest, LayersAndUnderscores)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<Glyph> glyphs;
    } cases[] = {
        {"underscore with the underlined font", "AB_\r\n",
         {{0, 0, "A", 400, 0}, {144, 0, "B", 400, 0}, {288, 0, "_", 400, 1}}},
        {"bold layer from column 0", "A\rAB\r\n", // A struck twice: bold; B filled in
         {{144, 0, "B", 400, 0}, {0, 0, "A", 700, 0}}},
        {"underlined word", "ABC\r___\r\n",
         {{0, 0, "A", 400, 0}, {144, 0, "B", 400, 0}, {288, 0, "C", 400, 0},
          {0, 0, "_", 400, 1}, {144, 0, "_", 400, 1}, {288, 0, "_", 400, 1}}},
        {"blank line still moves down", "A\r\n   \r\nB\r\n", {{0, 0, "A", 400, 0}, {0, -480, "B", 400, 0}}},
        // a text byte 0xA5 is a character, in a plain line and in a layer
        {"text 0xA5", "N\xA5O\r\n", {{0, 0, "N", 400, 0}, {144, 0, "\xA5", 400, 0}, {288, 0, "O", 400, 0}}},
        {"text 0xA5 in a layered line", "\xA5X\r\xA5\r\n", {{144, 0, "X", 400, 0}, {0, 0, "\xA5", 700, 0}}},
    };
    for (const Case& c : cases) {
        Painter p(c.text);
        EXPECT_EQ(p.Paint(1), c.glyphs) << c.name;
    }
}

TEST(PagePainterTest, ColumnStepIsTheObtainedWidth)
{
    Painter p("AB\r\n");
    CDC dc;
    dc.Attach(AfxCreateRecordingDC(1440, 210, 297));
    AfxSetRecordedAveCharWidth(dc.m_hDC, 130);
    p.info.m_nCurPage = 1;
    testing::internal::CaptureStderr();
    p.view.OnPrint(&dc, &p.info);
    testing::internal::GetCapturedStderr();
    std::vector<int> xs;
    // The characters' columns step by the width the context reports.
    for (const RecordedCall& call : AfxGetRecordedCalls(dc.m_hDC))
        if (call.op == RecordedCall::textOut)
            for (size_t k = 0; k < call.strText.size(); ++k)
                xs.push_back(call.pt.x + static_cast<int>(k) * 130);
    EXPECT_EQ(xs, (std::vector<int>{0, 130}));
}

TEST(PagePainterTest, SetupAndCleanUpOnEveryPath)
{
    Painter p("A\r\n\fB\r\n");
    for (UINT page : {1u, 2u, 5u}) {
        p.Paint(page);
        const auto& calls = p.calls;
        // Bitmap layer in hundredths of a millimetre, then text in twips.
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[0].op, RecordedCall::setMapMode);
        EXPECT_EQ(calls[0].nMapMode, MM_HIMETRIC);
        EXPECT_EQ(calls[1].op, RecordedCall::setMapMode);
        EXPECT_EQ(calls[1].nMapMode, MM_TWIPS);
        EXPECT_EQ(calls[2].op, RecordedCall::selectFont);
        EXPECT_EQ(calls[2].font.lfHeight, 240);
        EXPECT_EQ(calls[2].font.lfWidth, 144);
        EXPECT_EQ(calls[2].font.lfUnderline, 0);
        // The font held before is selected again at the end.
        EXPECT_EQ(calls.back().op, RecordedCall::selectFont);
        EXPECT_EQ(calls.back().font.lfHeight, 16);
    }
}

// Pages asked for in any order; the job ends on the text's last page.
TEST(PagePainterTest, PageSequencingAndContinuation)
{
    Painter p("P1\r\n\fP2\r\n\fP3\r\n");
    struct Step {
        UINT page;
        std::string first; // first glyph drawn, empty when none
        BOOL more;
    } steps[] = {
        {1, "P", TRUE}, {2, "P", TRUE}, {3, "P", FALSE}, // in order: the last page ends the job
        {2, "P", TRUE},                                  // back one page
        {2, "P", TRUE},                                  // a repaint of the same page
        {4, "", FALSE},                                  // beyond the text: bitmap only
        {1, "P", TRUE},
    };
    for (const Step& s : steps) {
        const std::vector<Glyph> glyphs = p.Paint(s.page);
        EXPECT_EQ(p.info.m_bContinuePrinting, s.more) << "page " << s.page;
        if (s.first.empty()) {
            EXPECT_TRUE(glyphs.empty()) << "page " << s.page;
        } else {
            ASSERT_EQ(glyphs.size(), 2u) << "page " << s.page;
            EXPECT_EQ(glyphs[1].text, std::to_string(s.page)) << "page " << s.page;
        }
    }
}

TEST(PagePainterTest, RepaintOfLastPageFollowsToPageAlone)
{
    Painter p("P1\r\n\fP2\r\n");
    p.Paint(2);
    EXPECT_FALSE(p.info.m_bContinuePrinting);
    p.Paint(2); // no read: r stays TRUE
    EXPECT_TRUE(p.info.m_bContinuePrinting);
    EXPECT_TRUE(p.Paint(3).empty());
    EXPECT_FALSE(p.info.m_bContinuePrinting);
}

TEST(PagePainterTest, PreviewStepsBackAndForth)
{
    std::string text;
    for (int i = 1; i <= 7; ++i)
        text.append("P").append(std::to_string(i)).append("\r\n\f");
    Painter p(text);
    p.Paint(5);
    p.Paint(6);
    EXPECT_EQ(p.Paint(4)[1].text, "4");
    EXPECT_EQ(p.view.m_nPage, 4u);
    EXPECT_EQ(p.Paint(5)[1].text, "5");
}

TEST(PagePainterTest, ToPageEndsTheJob)
{
    Painter p("P1\r\n\fP2\r\n\fP3\r\n");
    p.view.m_nToPage = 2;
    p.Paint(1);
    EXPECT_TRUE(p.info.m_bContinuePrinting);
    EXPECT_EQ(p.Paint(2).size(), 2u);
    EXPECT_FALSE(p.info.m_bContinuePrinting);
}

// At 8 lines per inch an A4 sheet (297 mm, 16837 twips) holds 93 lines:
// they fall at multiples of the line height, all on the sheet, and the
// rest of the text begins the next page.
TEST(PagePainterTest, LinesFallAtMultiplesOfTheLineHeight)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "X\r\n";
    Painter p(text, 0);
    p.view.m_nCpi = 12;
    p.view.m_nLpi = 8;
    const std::vector<Glyph> glyphs = p.Paint(1);
    ASSERT_EQ(glyphs.size(), 93u);
    for (int i = 0; i < 93; ++i)
        EXPECT_EQ(glyphs[static_cast<size_t>(i)].y, -180 * i);
    EXPECT_GE(glyphs.back().y - 180, -16837);
    EXPECT_TRUE(p.info.m_bContinuePrinting);
    EXPECT_EQ(p.Paint(2).size(), 7u);
}

// The line drawn at the top of the page, glyph by glyph.
std::string TopLine(const std::vector<Glyph>& glyphs)
{
    std::string line;
    for (const Glyph& g : glyphs)
        if (g.y == 0)
            line += g.text;
    return line;
}

// A page painted on another sheet than the one before (the preview after
// Print Setup turned the paper) follows the sheet painted: the pages start
// over with its limit, never mixing two.
TEST(PagePainterTest, PagesFollowTheSheetPainted)
{
    std::string text;
    for (int n = 1; n <= 250; ++n)
        text += "L" + std::to_string(n) + "\r\n";
    Painter p(text);
    EXPECT_EQ(TopLine(p.Paint(2)), "L71");            // A4 portrait: 70 lines at 6 lpi
    EXPECT_EQ(TopLine(p.Paint(2, 297, 210)), "L50");  // landscape: 49
    EXPECT_EQ(TopLine(p.Paint(1, 297, 210)), "L1");
    const std::vector<Glyph> page4 = p.Paint(4, 297, 210);
    EXPECT_EQ(TopLine(page4), "L148");
    EXPECT_EQ(page4.size(), 49u * 4); // L148 to L196
    EXPECT_EQ(TopLine(p.Paint(3)), "L141");
    EXPECT_EQ(TopLine(p.Paint(2)), "L71");
}

// The note on lines wider than the sheet counts each page once in a job,
// however often and in whatever order the preview paints it.
TEST(PagePainterTest, WideLinesCountedOncePerPageAndJob)
{
    const std::string wide = std::string(120, 'W') + "\r\n";
    Painter p(wide + wide + "ok\r\n\f" + wide + "\f" + wide + wide + wide);
    for (UINT page : {1u, 2u, 3u, 2u, 1u, 3u, 3u, 1u})
        p.Paint(page);
    testing::internal::CaptureStderr();
    p.view.OnEndPrinting(nullptr, &p.info);
    // A4 at 10 characters per inch: 82 columns.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Lumo: righe più larghe del foglio: 6 righe oltre la colonna 82\n");
    testing::internal::CaptureStderr();
    p.view.OnEndPrinting(nullptr, &p.info);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); // said once
}

TEST(PagePainterTest, FontWarningOncePerRunOnStandardError)
{
    // Runs like a fresh program, however often it is repeated.
    g_bFontWarningShown = FALSE;
    g_bFontWarningWritten = FALSE;
    Painter p("A\r\n\fB\r\n");
    std::string err;
    for (UINT page : {1u, 2u}) {
        CDC dc;
        dc.Attach(AfxCreateRecordingDC(1440, 210, 297));
        AfxSetRecordedAveCharWidth(dc.m_hDC, 153); // 6 % wider than 144
        p.info.m_nCurPage = page;
        testing::internal::CaptureStderr();
        p.view.OnPrint(&dc, &p.info);
        err += testing::internal::GetCapturedStderr();
    }
    EXPECT_TRUE(g_bFontWarningShown);
    EXPECT_NE(err.find("Lumo: Chiesto: 144 Courier New\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Lumo: ottenuto:153 "), std::string::npos) << err;
    EXPECT_EQ(err.find("Chiesto", err.find("Chiesto") + 1), std::string::npos) << "warned twice: " << err;

    // A deviation of 5 or a narrower font never warns.
    g_bFontWarningShown = FALSE;
    for (int obtained : {151, 100}) {
        CDC dc;
        dc.Attach(AfxCreateRecordingDC(1440, 210, 297));
        AfxSetRecordedAveCharWidth(dc.m_hDC, obtained);
        p.info.m_nCurPage = 1;
        p.view.OnPrint(&dc, &p.info);
        EXPECT_FALSE(g_bFontWarningShown) << obtained;
    }
}

// Where the bitmap layer goes, in hundredths of a millimetre.
TEST(PagePainterTest, BitmapPlacement)
{
    struct Case {
        const char* name;
        LONG width, height, xppm, yppm;
        int x, y, cx, cy;
        POINT origin;
        SIZE extent;
    } cases[] = {
        {"natural size truncated to millimetres", 2480, 10, 11811, 0, 0, 0, 0, 0, {0, 0}, {20900, -1000}},
        {"no resolution: a pixel a millimetre", 640, 480, 0, 0, 0, 0, 0, 0, {0, 0}, {64000, -48000}},
        {"one size alone is not enough", 640, 480, 0, 0, 0, 0, 100, 0, {0, 0}, {64000, -48000}},
        {"given size", 640, 480, 0, 0, 0, 0, 100, 200, {0, 0}, {1000, -2000}},
        {"position", 64, 48, 0, 0, 100, 50, 0, 0, {1000, -500}, {6400, -4800}},
        {"top-down", 64, -48, 0, 0, 0, 0, 0, 0, {0, 0}, {6400, -4800}},
    };
    for (const Case& c : cases) {
        Painter p("X\r\n");
        bmp::Fields f;
        f.width = c.width;
        f.height = c.height;
        f.xPelsPerMeter = c.xppm;
        f.yPelsPerMeter = c.yppm;
        const RecordedCall* it = p.PlaceBitmap(bmp::Make(f).bytes, c.x, c.y, c.cx, c.cy);
        ASSERT_NE(it, nullptr) << c.name;
        EXPECT_EQ(it->pt.x, c.origin.x) << c.name;
        EXPECT_EQ(it->pt.y, c.origin.y) << c.name;
        EXPECT_EQ(it->size.cx, c.extent.cx) << c.name;
        EXPECT_EQ(it->size.cy, c.extent.cy) << c.name;
    }
}

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Sizes and positions that leave 32 bits once scaled are held to the 32-bit
// range; everything that fits comes out exactly, whole millimetres first.
TEST(PagePainterTest, BitmapPlacementBeyond32Bits)
{
    // An RLE8 picture 1,048,576 pixels wide (the widest form drawn) and 1 high
    // at 2835 pixels a metre, in 64 bytes.
    const std::string wide = FromHex("424d4000000000000000" "3e000000" "28000000" "00001000" "01000000" "0100"
                                     "0800" "01000000" "02000000" "130b0000" "130b0000" "02000000" "00000000"
                                     "00000000" "ffffff00" "0001");
    ASSERT_EQ(wide.size(), 64u);
    // A 1-bit picture 1,048,576 pixels wide and 1 high: 131,072 bytes of image.
    bmp::Fields line;
    line.width = 1048576;
    line.height = 1;
    line.bitCount = 1;
    line.xPelsPerMeter = line.yPelsPerMeter = 0;
    const std::string unresolved = bmp::Make(line).bytes;
    line.xPelsPerMeter = line.yPelsPerMeter = 1;
    const std::string coarse = bmp::Make(line).bytes;
    bmp::Fields small;
    small.xPelsPerMeter = small.yPelsPerMeter = 0; // 4 x 2 pixels: 4 mm by 2 mm
    const std::string little = bmp::Make(small).bytes;

    struct Case {
        const char* name;
        const std::string& bytes;
        int x, y, cx, cy;
        POINT origin;
        SIZE extent;
    } cases[] = {
        {"1,048,576 pixels at 2835 a metre", wide, 0, 0, 0, 0, {0, 0}, {36986800, 0}},
        {"1,048,576 pixels, a millimetre each", unresolved, 0, 0, 0, 0, {0, 0}, {104857600, -100}},
        {"1,048,576 pixels at 1 a metre", coarse, 0, 0, 0, 0, {0, 0}, {INT32_MAX, -100000}},
        {"width word 300000000", little, 0, 0, 300000000, 100, {0, 0}, {INT32_MAX, -1000}},
        {"height word 300000000", little, 0, 0, 100, 300000000, {0, 0}, {1000, INT32_MIN}},
        {"position words beyond the range", little, 300000000, -300000000, 0, 0, {INT32_MAX, INT32_MAX}, {400, -200}},
        {"position words beyond the range, negative", little, -300000000, 300000000, 0, 0, {INT32_MIN, INT32_MIN},
         {400, -200}},
        {"largest words that fit", little, 214748364, -214748364, 214748364, 214748364, {2147483640, 2147483640},
         {2147483640, -2147483640}},
        {"smallest word there is", little, INT32_MIN, 0, 0, 0, {INT32_MIN, 0}, {400, -200}},
    };
    for (const Case& c : cases) {
        Painter p("X\r\n");
        const RecordedCall* it = p.PlaceBitmap(c.bytes, c.x, c.y, c.cx, c.cy);
        ASSERT_NE(it, nullptr) << c.name;
        EXPECT_EQ(it->pt.x, c.origin.x) << c.name;
        EXPECT_EQ(it->pt.y, c.origin.y) << c.name;
        EXPECT_EQ(it->size.cx, c.extent.cx) << c.name;
        EXPECT_EQ(it->size.cy, c.extent.cy) << c.name;
    }
}

} // namespace
