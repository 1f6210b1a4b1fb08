/*
 * Exercises the drawing layer through CDC, from font metrics, byte decoding and coordinate mapping
 * up to whole print jobs. The drawing tests attach recording contexts of a chosen resolution and
 * paper size, so their expected numbers follow from simple arithmetic. The job tests instead open
 * a printer by name from a fake store and go through StartDoc, StartPage, EndPage and EndDoc, then
 * look at the folder to see what was written. The order matters there: a file may show up under
 * its final name only after EndDoc.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFontDatabase>
#include <filesystem>
#include <fstream>
#include <string>

#include "FakePrinterStore.h"
#include "TestSupport.h"
#include "platform/drawing/CDC.h"
#include "platform/system/Charset.h"
#include "platform/spool/PrinterNames.h"
#include "platform/system/SystemError.h"
#include "RecordingDC.h"
#include "platform/windows/PainterDevice.h"
#include "platform/windows/QtApplication.h"

namespace {

// The metrics must give back the requested twips exactly, even where the device cannot: at 96 dpi
// a pixel is 15 twips, so a width of 144 is 9.6 pixels, and a metric rounded to whole pixels would
// read 150. The widths also differ at one height, so they cannot simply follow from the font size.
TEST(DrawingSurfaceTest, FontsMeetCellHeightAndWidthExactly)
{
    struct Case {
        int dpi, height, width;
    } cases[] = {
        {1200, 240, 144}, {1200, 240, 120}, {1200, 240, 96}, {1200, 240, 84}, {1200, 180, 120},
        {600, 240, 144},  {300, 180, 96},   {96, 240, 144},  {72, 240, 120},
    };
    for (const Case& c : cases) {
        CDC dc;
        ASSERT_TRUE(dc.Attach(AfxCreateRecordingDC(c.dpi, 210, 297)));
        dc.SetMapMode(MM_TWIPS);
        CFont font;
        ASSERT_TRUE(font.CreateFont(c.height, c.width, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Courier New"));
        dc.SelectObject(&font);
        TEXTMETRICA tm{};
        ASSERT_TRUE(dc.GetTextMetrics(&tm));
        EXPECT_EQ(tm.tmHeight, c.height) << c.dpi << " dpi";
        // A positive height asks for the whole cell, so ascent and descent together must fill it
        // with nothing left over.
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, c.height);
        EXPECT_EQ(tm.tmAveCharWidth, c.width) << c.dpi << " dpi, width " << c.width;
    }
}

// Text is laid out in equal cells, so even a face that does not exist must end in a fixed-pitch
// one. Qt is asked about the name obtained, not the name requested.
TEST(DrawingSurfaceTest, FacesResolveToMonospacedFaces)
{
    AfxEnsureQtApplication(); // for Qt's own opinion of the faces
    for (const char* face : {"Courier New", "Courier", "MS LineDraw", "Terminal", "NoSuchFace 123"}) {
        CDC dc;
        dc.Attach(AfxCreateRecordingDC(300, 210, 297));
        CFont font;
        font.CreateFont(240, 144, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        dc.SelectObject(&font);
        char obtained[256] = "";
        // A result above 1 rules out an empty name even when the count includes the terminating
        // null.
        ASSERT_GT(dc.GetTextFace(sizeof obtained, obtained), 1) << face;
        EXPECT_TRUE(QFontDatabase::isFixedPitch(QString::fromUtf8(obtained))) << face << " -> " << obtained;
    }
    // The face name is cut to the buffer given.
    CDC dc;
    dc.Attach(AfxCreateRecordingDC(300, 210, 297));
    CFont font;
    font.CreateFont(240, 144, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Courier New");
    dc.SelectObject(&font);
    // Four bytes hold three characters and the terminating null.
    char tiny[4] = "xxx";
    dc.GetTextFace(sizeof tiny, tiny);
    EXPECT_EQ(std::string(tiny).size(), 3u);
}

// The same byte depends on the character set: 0xA5 is a yen sign in ANSI_CHARSET and an N with
// tilde in OEM_CHARSET. Bytes without a printable character, such as 0x81 and TAB in
// DEFAULT_CHARSET, become a hollow square, so they still take one cell.
TEST(DrawingSurfaceTest, CharacterSetsDecodeEveryByteToOneCharacter)
{
    struct Case {
        BYTE charset, byte;
        char16_t expected;
    } cases[] = {
        {ANSI_CHARSET, 'A', u'A'},           {DEFAULT_CHARSET, 0x80, u'\u20AC'}, {ANSI_CHARSET, 0xA5, u'\u00A5'},
        {ANSI_CHARSET, 0xE8, u'\u00E8'},     {OEM_CHARSET, 0xA5, u'\u00D1'},     {OEM_CHARSET, 0xC9, u'\u2554'},
        {OEM_CHARSET, 0xB0, u'\u2591'},      {OEM_CHARSET, 0x01, u'\u263A'},     {OEM_CHARSET, 0x8A, u'\u00E8'},
        {DEFAULT_CHARSET, 0x81, u'\u25A1'},  {DEFAULT_CHARSET, 0x09, u'\u25A1'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeCharsetByte(c.charset, c.byte), c.expected) << int(c.charset) << " " << int(c.byte);
    for (BYTE charset : {ANSI_CHARSET, DEFAULT_CHARSET, OEM_CHARSET})
        for (int b = 1; b < 256; ++b)
            EXPECT_NE(DecodeCharsetByte(charset, static_cast<BYTE>(b)), 0) << b;
}

// At 1440 dpi one pixel is one twip, so 720 pixels down is -720 in MM_TWIPS, where y grows
// upwards. In MM_HIMETRIC the same 1440 pixels are one inch, or 2540 hundredths of a millimetre.
// MM_TEXT keeps device units and y growing downwards.
TEST(DrawingSurfaceTest, MappingModesPutThePageBelowTheOrigin)
{
    CDC dc;
    dc.Attach(AfxCreateRecordingDC(1440, 210, 297));
    struct Case {
        int mode;
        POINT device, logical;
    } cases[] = {
        {MM_TEXT, {100, 200}, {100, 200}},
        {MM_TWIPS, {1440, 720}, {1440, -720}},
        {MM_HIMETRIC, {1440, 1440}, {2540, -2540}},
    };
    for (const Case& c : cases) {
        dc.SetMapMode(c.mode);
        POINT p = c.device;
        dc.DPtoLP(&p);
        EXPECT_EQ(p.x, c.logical.x);
        EXPECT_EQ(p.y, c.logical.y);
        // Converting the result back must return the starting pixel exactly, so neither direction
        // may lose a unit.
        LPtoDP(dc.m_hDC, &p, 1);
        EXPECT_EQ(p.x, c.device.x);
        EXPECT_EQ(p.y, c.device.y);
    }
}

TEST(DrawingSurfaceTest, RecordingContextKeepsTheCalls)
{
    CDC dc;
    dc.Attach(AfxCreateRecordingDC(600, 210, 297));
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 210);
    EXPECT_EQ(dc.GetDeviceCaps(VERTSIZE), 297);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
    dc.SetMapMode(MM_TWIPS);
    CFont font;
    font.CreateFont(240, 144, 0, 0, FW_BOLD, 1, 1, 0, OEM_CHARSET, 0, 0, 0, 0, "Courier New");
    CFont* pOld = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(288, -240, "X", 1);
    dc.SelectObject(pOld);
    const auto& calls = AfxGetRecordedCalls(dc.m_hDC);
    // The five are the map mode, the font selected, the background mode, the text and the old font
    // put back. Asking for device capabilities and creating a font leave no entry, so the indexes
    // below depend on this exact sequence.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].op, RecordedCall::setMapMode);
    EXPECT_EQ(calls[1].font.lfWeight, FW_BOLD);
    EXPECT_EQ(calls[1].font.lfUnderline, 1);
    EXPECT_EQ(calls[1].font.lfCharSet, OEM_CHARSET);
    EXPECT_EQ(calls[3].op, RecordedCall::textOut);
    EXPECT_EQ(calls[3].pt.x, 288);
    EXPECT_EQ(calls[3].pt.y, -240);
    EXPECT_EQ(calls[3].strText, "X");
    EXPECT_EQ(calls[4].font.lfHeight, 16); // the stock font again
}

// A PDF job through the built-in printer: the file appears only when the
// job ends well, and a failed job leaves the previous one untouched.
class PdfJobTest : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so each starts with this printer
    // listed and an empty folder of its own.
    PdfJobTest() { store.Add(LUMO_PDF_PRINTER, DMORIENT_PORTRAIT, 1); }
    ScopedFakeStore store;
    TempDir dir;
};

// Paper size 9 is A4 in the Windows numbering, 210 by 297 mm. Landscape swaps the two sides but
// changes neither the resolution nor the zero offsets, which put the printable area at the corner
// of the sheet.
TEST_F(PdfJobTest, DeviceCapsFollowPaperAndOrientation)
{
    for (short orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
        DEVMODEA dm{};
        dm.dmOrientation = orientation;
        dm.dmPaperSize = 9;
        // dmFields tells which members of the structure count; without these bits the orientation
        // and paper set above could be ignored.
        dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
        CDC dc;
        ASSERT_TRUE(dc.CreateDC(nullptr, LUMO_PDF_PRINTER, nullptr, &dm));
        const bool landscape = orientation == DMORIENT_LANDSCAPE;
        EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), landscape ? 297 : 210);
        EXPECT_EQ(dc.GetDeviceCaps(VERTSIZE), landscape ? 210 : 297);
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 1200);
        EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETX), 0);
        EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETY), 0);
    }
}

TEST_F(PdfJobTest, FileAppearsOnlyWhenTheJobEnds)
{
    const std::string out = dir.Path() + "/bolla.txt.pdf";
    CDC dc;
    ASSERT_TRUE(dc.CreateDC(nullptr, LUMO_PDF_PRINTER, nullptr, nullptr));
    DOCINFOA di{sizeof(DOCINFOA), "bolla.txt", out.c_str(), nullptr, 0};
    ASSERT_GT(dc.StartDoc(&di), 0);
    ASSERT_GT(dc.StartPage(), 0);
    dc.SetMapMode(MM_TWIPS);
    dc.TextOut(0, 0, "Hello", 5);
    EXPECT_GT(dc.EndPage(), 0);
    // Ending the page is not enough: the name must stay free until EndDoc succeeds.
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_GT(dc.EndDoc(), 0);
    ASSERT_TRUE(std::filesystem::exists(out));
    std::ifstream in(out, std::ios::binary);
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1); // no temporary left
}

// Both ways of giving up are tried on the same existing file: an explicit AbortDoc, and a CDC that
// goes out of scope with its page still open. The inner blocks make sure each context is gone
// before the file is read.
TEST_F(PdfJobTest, AbortedJobKeepsThePreviousFile)
{
    const std::string out = dir.Write("bolla.txt.pdf", "previous");
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateDC(nullptr, LUMO_PDF_PRINTER, nullptr, nullptr));
        DOCINFOA di{sizeof(DOCINFOA), "bolla.txt", out.c_str(), nullptr, 0};
        ASSERT_GT(dc.StartDoc(&di), 0);
        dc.StartPage();
        dc.AbortDoc();
    }
    {
        // A context destroyed in the middle of a job abandons it as well.
        CDC dc;
        ASSERT_TRUE(dc.CreateDC(nullptr, LUMO_PDF_PRINTER, nullptr, nullptr));
        DOCINFOA di{sizeof(DOCINFOA), "bolla.txt", out.c_str(), nullptr, 0};
        ASSERT_GT(dc.StartDoc(&di), 0);
        dc.StartPage();
    }
    std::ifstream in(out);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "previous");
    // The folder holds just the old file, so neither job left a partial one beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// A job with no output name and one whose folder does not exist are both refused by StartDoc. An
// unknown printer fails earlier, when the context is created.
TEST_F(PdfJobTest, JobWithoutOutputFileOrPrinterFails)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateDC(nullptr, LUMO_PDF_PRINTER, nullptr, nullptr));
    DOCINFOA di{sizeof(DOCINFOA), "bolla.txt", nullptr, nullptr, 0};
    EXPECT_LE(dc.StartDoc(&di), 0);
    DOCINFOA bad{sizeof(DOCINFOA), "bolla.txt", "/nonexistent-folder/x.pdf", nullptr, 0};
    EXPECT_LE(dc.StartDoc(&bad), 0);

    CDC unknown;
    EXPECT_FALSE(unknown.CreateDC(nullptr, "No Such Printer", nullptr, nullptr));
}

// The finished PDF is the user's like any file they create: 0666 less the umask.
TEST_F(PdfJobTest, FileModeFollowsTheUmask)
{
    // A mask of 022 must give mode 0644, and 027 must give 0640. The mask enters the file name in
    // decimal, as 18 and 23, so each round creates a new file and does not inherit the mode of an
    // older one.
    for (const mode_t mask : {mode_t{022}, mode_t{027}}) {
        const std::string out = dir.Path() + "/bolla" + std::to_string(mask) + ".txt.pdf";
        const mode_t previous = umask(mask);
        {
            CDC dc;
            // These checks are EXPECT, not ASSERT, because a fatal one would return from the test
            // before the umask of the whole process is restored.
            EXPECT_TRUE(dc.CreateDC(nullptr, LUMO_PDF_PRINTER, nullptr, nullptr));
            DOCINFOA di{sizeof(DOCINFOA), "bolla.txt", out.c_str(), nullptr, 0};
            EXPECT_GT(dc.StartDoc(&di), 0);
            EXPECT_GT(dc.StartPage(), 0);
            EXPECT_GT(dc.EndPage(), 0);
            EXPECT_GT(dc.EndDoc(), 0);
        }
        umask(previous);
        struct stat st {};
        ASSERT_EQ(stat(out.c_str(), &st), 0) << out;
        // The mask 07777 drops the file type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
    }
}

// Only letter case may differ. A blank more or less, an extra character or an empty name makes it
// another printer.
TEST(PrinterNamesTest, PdfPrinterInAnyLetterCaseOnly)
{
    for (const char* name : {"Lumo PDF", "lumo pdf", "LUMO PDF", "lUmO pDf"})
        EXPECT_TRUE(AfxIsPdfPrinter(name)) << name;
    for (const char* name : {"Lumo PDF ", " Lumo PDF", "Lumo", "Lumo PDF2", "LumoPDF", "", "q1"})
        EXPECT_FALSE(AfxIsPdfPrinter(name)) << name;
}

// "lumo pdf" is the PDF printer; a name the spooler passes but the printing
// system does not know (a queue removed since) starts no job, never a quiet
// PDF file.
TEST_F(PdfJobTest, PrinterNamesAreMatchedAsTheSpoolerMatchesThem)
{
    store.Add("lumo pdf", DMORIENT_PORTRAIT, 1);
    const std::string out = dir.Path() + "/bolla.txt.pdf";
    {
        CDC dc;
        ASSERT_TRUE(dc.CreateDC(nullptr, "lumo pdf", nullptr, nullptr));
        DOCINFOA di{sizeof(DOCINFOA), "bolla.txt", out.c_str(), nullptr, 0};
        ASSERT_GT(dc.StartDoc(&di), 0);
        ASSERT_GT(dc.StartPage(), 0);
        EXPECT_GT(dc.EndPage(), 0);
        EXPECT_GT(dc.EndDoc(), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(out));

    // A queue the printer store still lists but the print server does not
    // know (removed since): its job cannot start, and no file is written
    // in its place.
    store.Add("removed-queue", DMORIENT_PORTRAIT, 1);
    // Clears the file of the first job, so that finding one at the end could only be the work of
    // the second.
    std::filesystem::remove(out);
    CDC dc;
    // Creating the context still succeeds because the store lists the queue; the failure comes at
    // StartDoc.
    ASSERT_TRUE(dc.CreateDC(nullptr, "removed-queue", nullptr, nullptr));
    DOCINFOA di{sizeof(DOCINFOA), "bolla.txt", out.c_str(), nullptr, 0};
    // Resets the error, so that the message read below stems from StartDoc and not from an earlier
    // call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_LE(dc.StartDoc(&di), 0);
    char text[300] = "";
    ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), LANG_USER_DEFAULT, text, 299, nullptr),
              0u);
    // The message must name the queue, so the user can tell which printer is gone.
    EXPECT_NE(std::string(text).find("\"removed-queue\""), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(out));
}

} // namespace

namespace {

// Width is 1000 / 100 and height 2000 / 200, both 10 inches or 254 mm. Using the horizontal
// resolution for both would make the height 508.
TEST(DrawingSurfaceTest, SizesInMillimetresFollowEachDirectionsResolution)
{
    // A device twice as fine vertically as horizontally: 10 by 10 inches.
    CDC dc;
    dc.Attach(AfxCreatePainterDC(nullptr, 100, 200, QSizeF(1000, 2000), DT_RASPRINTER));
    EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 254);
    EXPECT_EQ(dc.GetDeviceCaps(VERTSIZE), 254);
}

} // namespace
