// Pages painted into the built-in PDF printer and read back with poppler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FakePrinterStore.h"
#include "TestSupport.h"
#include "PdfReadBack.h"
#include "ViewSupport.h"
#include "dib/BmpWriter.h"
#include "platform/drawing/CDC.h"
#include "platform/framework/CPrintInfo.h"
#include "platform/spool/PaperSizes.h"
#include "platform/spool/PrinterNames.h"
#include "platform/system/SystemError.h"
#include "view/CartaView.h"

namespace {

// Each test paints through a device context on the built-in PDF printer, closes the document, then
// reads the file back as report text, word positions or grey pixels and compares it with figures
// worked out by hand. Tests about text go through Print, which takes a string the whole way from
// file to view to finished PDF; those about paper and undecodable pictures drive the context
// directly. The view keeps its settings between calls, so a test sets pitch or form before
// printing and must close the text before printing again.
class PdfOutputTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the store is ready to take the printer, which
    // must be there before a test asks CreateDC for it.
    PdfOutputTest() { store.Add(LUMO_PDF_PRINTER, DMORIENT_PORTRAIT, 1); }

    // Prints the text through the view's painter into "Lumo PDF"; returns the PDF's path.
    std::string Print(const std::string& text, short orientation = DMORIENT_PORTRAIT)
    {
        const std::string path = dir.Write("bolla.txt", text);
        OpenText(view, path);

        DEVMODEA dm{};
        dm.dmOrientation = orientation;
        // Paper 9 is A4. dmFields below has to flag each member that is filled in, since it tells
        // a driver which ones to heed.
        dm.dmPaperSize = 9;
        dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
        CDC dc;
        EXPECT_TRUE(dc.CreateDC(nullptr, LUMO_PDF_PRINTER, nullptr, &dm));
        const std::string pdf = path + ".pdf";
        DOCINFOA di{sizeof(DOCINFOA), "bolla.txt", pdf.c_str(), nullptr, 0};
        EXPECT_GT(dc.StartDoc(&di), 0);
        CPrintInfo info;
        PrintPages(view, dc, info);
        EXPECT_GT(dc.EndDoc(), 0);
        return pdf;
    }

    // Declared first, so it is destroyed last and outlives the view and the temporary directory.
    ScopedFakeStore store;
    TempDir dir;
    CCartaView view;
};

TEST_F(PdfOutputTest, PagesAndPaper)
{
    // Two form feeds split the text into three pages. A4 on its side is 297 x 210 mm, and 297 * 72
    // / 25.4 = 841.89 points.
    const std::string pdf = Print("P1\r\n\fP2\r\n\fP3\r\n", DMORIENT_LANDSCAPE);
    const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
    EXPECT_EQ(ReportField(info, "Pages"), "3") << info;
    EXPECT_EQ(ReportField(info, "Page size").rfind("841.89 x 595.276 pts (A4)", 0), 0u) << info;
}

// Every paper of the table, and a user size, comes out as a sheet of its own
// size, whatever names Qt has for it.
TEST_F(PdfOutputTest, PaperSizesComeFromTheTable)
{
    struct Case {
        const char* name;
        short paper;
        short width, length; // tenths of a millimetre, for a user size
        double widthMm, lengthMm;
        // Fractions are dropped, not rounded: 431.8 mm is expected as 431 and 215.9 as 215.
        int horzSize, vertSize; // what the context reports, whole millimetres
    } cases[] = {
        {"JIS B5", DMPAPER_B5, 0, 0, 182, 257, 182, 257},
        {"ISO B5", DMPAPER_ENV_B5, 0, 0, 176, 250, 176, 250},
        {"Tabloid", DMPAPER_TABLOID, 0, 0, 279.4, 431.8, 279, 431},
        {"Folio", DMPAPER_FOLIO, 0, 0, 215.9, 330.2, 215, 330},
        {"A2", DMPAPER_A2, 0, 0, 420, 594, 420, 594},
        {"A6", DMPAPER_A6, 0, 0, 105, 148, 105, 148},
        {"Envelope DL", DMPAPER_ENV_DL, 0, 0, 110, 220, 110, 220},
        {"Letter", DMPAPER_LETTER, 0, 0, 215.9, 279.4, 215, 279},
        {"user size", DMPAPER_USER, 1000, 1500, 100, 150, 100, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DEVMODEA dm{};
        // Width and length are flagged for the named papers too, where both are 0: the paper's
        // number must win over them.
        dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH;
        dm.dmOrientation = DMORIENT_PORTRAIT;
        dm.dmPaperSize = c.paper;
        dm.dmPaperWidth = c.width;
        dm.dmPaperLength = c.length;
        const std::string pdf = dir.Path() + "/paper" + std::to_string(c.paper) + ".pdf";
        {
            // The inner block destroys the context before pdfinfo opens the file.
            CDC dc;
            ASSERT_TRUE(dc.CreateDC(nullptr, LUMO_PDF_PRINTER, nullptr, &dm));
            EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), c.horzSize);
            EXPECT_EQ(dc.GetDeviceCaps(VERTSIZE), c.vertSize);
            DOCINFOA di{sizeof(DOCINFOA), "paper", pdf.c_str(), nullptr, 0};
            ASSERT_GT(dc.StartDoc(&di), 0);
            dc.StartPage();
            dc.EndPage();
            ASSERT_GT(dc.EndDoc(), 0);
        }
        // "W x H pts ...": the sheet in points, within the whole point Qt keeps.
        const std::string size = ReportField(CommandOutput("pdfinfo '" + pdf + "'"), "Page size");
        const double width = std::strtod(size.c_str(), nullptr);
        const size_t by = size.find(" x ");
        // Checked before use, because npos + 3 would wrap round to a wrong offset.
        ASSERT_NE(by, std::string::npos) << size;
        const double length = std::strtod(size.c_str() + by + 3, nullptr);
        // Millimetres to points: 100 mm gives about 283.5.
        EXPECT_NEAR(width, c.widthMm * 72 / 25.4, 1.0) << size;
        EXPECT_NEAR(length, c.lengthMm * 72 / 25.4, 1.0) << size;
    }
}

TEST_F(PdfOutputTest, EveryCharacterStartsInItsCell)
{
    for (int cpi : {10, 12, 15, 17}) {
        view.m_nPitch = cpi;
        // The view is shared by all four pitches, so the reader is sent back to the start before
        // each text.
        view.m_nPage = 0;
        // Letters three columns apart, which pdftotext keeps apart as words.
        std::string line1;
        for (char c = 'A'; c <= 'Z'; ++c)
            line1 += std::string(1, c) + "  ";
        const std::string line2 = "ABCDEFGHIJ";
        const std::string pdf = Print(line1 + "\r\n" + line2 + "\r\n\r\n" + line2 + "\r\n");
        // The inner division is meant to be whole: 17 cpi gives 84 twips, or 4.2 points. With the
        // fraction kept, Z in column 75 would be expected over 2 points further right, beyond the
        // tolerance.
        const double cell = (1440 / cpi) / 20.0; // points
        std::map<std::string, PdfWord> letters;
        std::vector<PdfWord> runs;
        for (const PdfWord& w : PdfWords(pdf)) {
            if (w.text.size() == 1)
                letters[w.text] = w;
            else
                runs.push_back(w);
        }
        ASSERT_EQ(letters.size(), 26u) << cpi;
        ASSERT_EQ(runs.size(), 2u) << cpi;
        for (char c = 'A'; c <= 'Z'; ++c)
            EXPECT_NEAR(letters[std::string(1, c)].xMin, 3 * (c - 'A') * cell, 0.5) << cpi << " cpi, letter " << c;
        std::sort(runs.begin(), runs.end(), [](const PdfWord& a, const PdfWord& b) { return a.yMin < b.yMin; });
        EXPECT_NEAR(runs[0].xMin, 0, 0.5);
        EXPECT_NEAR(runs[0].xMax - runs[0].xMin, 10 * cell, 0.5) << cpi;
        // Lines fall at exact multiples of the line height (12 points).
        EXPECT_NEAR(runs[0].yMin - letters["A"].yMin, 12.0, 0.01) << cpi;
        EXPECT_NEAR(runs[1].yMin - letters["A"].yMin, 36.0, 0.01) << cpi;
        // Lets the next pitch open its own text in the same view.
        view.m_fileText.Close();
    }
}

TEST_F(PdfOutputTest, BoldAndUnderlineAreReal)
{
    // A lone carriage return goes back over the same line: ABC struck twice must come out bold,
    // and underscores over DEF as an underline.
    const std::string pdf = Print("ABC\rABC\r\nDEF\r___\r\n");
    const std::string fonts = CommandOutput("pdffonts '" + pdf + "'");
    EXPECT_NE(fonts.find("Bold"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("Mono"), std::string::npos) << fonts;

    // An underline stroke runs unbroken under DEF, in the lower part of line 2.
    const int dpi = 288; // 1 twip = 0.2 px
    const GrayPage page = RenderGray(pdf, dpi, dir.Path() + "/page");
    ASSERT_GT(page.width, 0);
    const int top = 240 * dpi / 1440, bottom = 480 * dpi / 1440;
    // Three cells of 144 twips end at pixel 86; four pixels are left off at each end to avoid the
    // stroke's soft edges.
    const int left = 4, right = 3 * 144 * dpi / 1440 - 4;
    bool stroke = false;
    // One row dark from end to end is enough. Letters alone would leave gaps between them.
    for (int y = top + (bottom - top) / 2; y < bottom + 4 && !stroke; ++y) {
        bool dark = true;
        for (int x = left; x < right && dark; ++x)
            dark = page.At(x, y) < 128;
        stroke = dark;
    }
    EXPECT_TRUE(stroke);
}

// A picture handed to the device that it cannot decode is never left out
// of its page unsaid: the page fails, with the reason.
TEST_F(PdfOutputTest, FormThatCannotBeDecodedFailsItsPage)
{
    bmp::Fields noColours = bmp::Of(8, 4, 2);
    noColours.tableEntries = 0;
    const bmp::File file = bmp::Make(noColours);
    // The file header takes 14 bytes; what follows up to offBits is the bitmap header, and the
    // rest is pixels.
    const std::string info = file.bytes.substr(14, file.offBits - 14);
    const std::string bits = file.bytes.substr(file.offBits);
    DEVMODEA dm{};
    dm.dmPaperSize = 9;
    dm.dmFields = DM_PAPERSIZE;
    CDC dc;
    ASSERT_TRUE(dc.CreateDC(nullptr, LUMO_PDF_PRINTER, nullptr, &dm));
    const std::string pdf = dir.Path() + "/modulo.pdf";
    DOCINFOA di{sizeof(DOCINFOA), "modulo", pdf.c_str(), nullptr, 0};
    ASSERT_GT(dc.StartDoc(&di), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.StretchDIBits(0, 0, 80, 40, 0, 0, 8, 4, bits.data(), bits.size(),
                     reinterpret_cast<const BITMAPINFO*>(info.data()), info.size(), DIB_RGB_COLORS, SRCCOPY);
    // The failure is looked for here, when the page ends, and its reason is fetched before another
    // call can replace the last error.
    EXPECT_LE(dc.EndPage(), 0);
    char szReason[300] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), LANG_USER_DEFAULT, szReason, sizeof szReason,
                   nullptr);
    EXPECT_EQ(std::string(szReason).rfind("The form cannot be put into the PDF: ", 0), 0u) << szReason;
    dc.AbortDoc();
}

TEST_F(PdfOutputTest, BitmapCornerLandsWhereTheSettingsSay)
{
    bmp::Fields black;
    black.width = 40;
    black.height = 20;
    // With no resolution in the file, the printed size has to come from the view's settings.
    black.xPelsPerMeter = black.yPelsPerMeter = 0;
    black.image = std::string(bmp::RowBytes(black) * 20, '\0');
    const std::string bmp = dir.Write("form.bmp", bmp::Make(black).bytes);
    CFile file;
    ASSERT_TRUE(file.Open(bmp.c_str(), CFile::modeRead));
    ASSERT_TRUE(view.m_dib.ReadBmp(&file));
    view.m_nBmpX = 100; // 10 mm
    view.m_nBmpY = 50;  // 5 mm
    view.m_nBmpCx = 200;
    view.m_nBmpCy = 100;
    const std::string pdf = Print("X\r\n");
    // At this scale a tenth of a millimetre is one pixel, so the form should cover 100 to 300
    // across and 50 to 150 down. The points below lie just inside and just outside two opposite
    // corners.
    const GrayPage page = RenderGray(pdf, 254, dir.Path() + "/form"); // 10 pixels a millimetre
    ASSERT_GT(page.width, 0);
    EXPECT_LT(page.At(101, 51), 64);
    EXPECT_LT(page.At(298, 148), 64);
    EXPECT_GT(page.At(98, 51), 192);
    EXPECT_GT(page.At(101, 48), 192);
    EXPECT_GT(page.At(302, 148), 192);
    EXPECT_GT(page.At(298, 152), 192);
}

} // namespace
