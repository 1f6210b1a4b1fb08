#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "platform/CommandLine.h"
#include "platform/QuitRequest.h"
#include "view/CartaView.h"

namespace {

const char* const USAGE =
    "/p fstampa nCopie {P/L} font B I lgh[alt] [bmp] bmpX bmpY bmpSizeX bmpSizeY\n"
    "esempio: bolla.txt\n"
    "esempio: /p bolla.txt 1 P couriernew n n 10 clouds.bmp\n"
    "esempio: /px \"Laser Jet III\" bolla.txt 1 P couriernew n n 1006 clouds.bmp 0 0 100 200\n"
    "(max 100 righe/pag)\n";

class ReadJobOptionsTest : public ::testing::Test {
protected:
    // Parses this raw command line in a new view; "T" stands for the text
    // file's path in the temporary folder.
    std::unique_ptr<CCartaView> Parse(std::string line)
    {
        for (size_t pos; (pos = line.find("{T}")) != std::string::npos;)
            line.replace(pos, 3, text);
        AfxSetRawCommandLine(line.c_str());
        auto view = std::make_unique<CCartaView>();
        view->ReadJobOptions();
        return view;
    }

    int QuitCode()
    {
        int code = -1;
        return AfxQuitPending(&code) ? code : -1;
    }

    TempDir dir;
    std::string text = dir.Write("bolla.txt", "ABC\r\n");
    MessageLog log;
};

void ExpectParseDefaults(const CCartaView& v)
{
    EXPECT_EQ(v.m_nCopies, 1);
    EXPECT_EQ(v.m_nOrientation, 1);
    EXPECT_STREQ(v.m_szFaceName, "Courier New");
    EXPECT_EQ(v.m_bOemCharset, 0);
    EXPECT_EQ(v.m_bAnsiCharset, 0);
    EXPECT_EQ(v.m_nWeight, 400);
    EXPECT_EQ(v.m_bItalic, 0);
    EXPECT_EQ(v.m_bAutoPitch, 1);
    EXPECT_EQ(v.m_nPitch, 0);
    EXPECT_EQ(v.m_nCpi, 0);
    EXPECT_EQ(v.m_nLpi, 0);
    EXPECT_TRUE(v.m_strBitmapPath.IsEmpty());
    EXPECT_EQ(v.m_nBmpX, 0);
    EXPECT_EQ(v.m_nBmpY, 0);
    EXPECT_EQ(v.m_nBmpCx, 0);
    EXPECT_EQ(v.m_nBmpCy, 0);
}

TEST_F(ReadJobOptionsTest, FileAloneGivesParseDefaultsWithoutBatch)
{
    auto v = Parse("lumo {T}");
    EXPECT_EQ(v->m_strTextPath, text.c_str());
    EXPECT_EQ(v->m_bBatch, 0);
    EXPECT_EQ(v->m_bOptionsRead, 1);
    ExpectParseDefaults(*v);
    EXPECT_TRUE(log.Boxes().empty());
    EXPECT_FALSE(AfxQuitPending());
}

TEST_F(ReadJobOptionsTest, PrintSwitchSetsBatch)
{
    auto v = Parse("lumo /p {T}");
    EXPECT_EQ(v->m_bBatch, 1);
    ExpectParseDefaults(*v);
    EXPECT_FALSE(AfxQuitPending());
}

TEST_F(ReadJobOptionsTest, FullLineSetsEverySetting)
{
    const std::string bmp = dir.Write("form.bmp", "BM");
    auto v = Parse("lumo /p {T} 2 L couriernew b n 1006 " + bmp + " 0 0 100 200");
    EXPECT_EQ(v->m_bBatch, 1);
    EXPECT_EQ(v->m_nCopies, 2);
    EXPECT_EQ(v->m_nOrientation, 2);
    EXPECT_STREQ(v->m_szFaceName, "Courier New");
    EXPECT_EQ(v->m_nWeight, 700);
    EXPECT_EQ(v->m_bItalic, 0);
    EXPECT_EQ(v->m_nPitch, 0);
    EXPECT_EQ(v->m_nCpi, 10);
    EXPECT_EQ(v->m_nLpi, 6);
    EXPECT_EQ(v->m_strBitmapPath, bmp.c_str());
    EXPECT_EQ(v->m_nBmpX, 0);
    EXPECT_EQ(v->m_nBmpY, 0);
    EXPECT_EQ(v->m_nBmpCx, 100);
    EXPECT_EQ(v->m_nBmpCy, 200);
    EXPECT_TRUE(log.Boxes().empty());
    EXPECT_FALSE(AfxQuitPending());
}

TEST_F(ReadJobOptionsTest, ParsesOncePerView)
{
    auto v = Parse("lumo {T} 3");
    AfxSetRawCommandLine(("lumo " + text + " 5").c_str());
    v->ReadJobOptions();
    EXPECT_EQ(v->m_nCopies, 3);
}

struct WordCase {
    const char* words; // option words after the file word
    int copies, orientation, weight, italic, pitch, cpi, lpi;
    const char* face;
    int oem, ansi;
};

void PrintTo(const WordCase& c, std::ostream* os)
{
    *os << c.words;
}

class OptionWordTest : public ReadJobOptionsTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(OptionWordTest, ReadsWordByPosition)
{
    const WordCase& c = GetParam();
    auto v = Parse(std::string("lumo {T} ") + c.words);
    EXPECT_EQ(v->m_nCopies, c.copies);
    EXPECT_EQ(v->m_nOrientation, c.orientation);
    EXPECT_EQ(v->m_nWeight, c.weight);
    EXPECT_EQ(v->m_bItalic, c.italic);
    EXPECT_EQ(v->m_nPitch, c.pitch);
    EXPECT_EQ(v->m_nCpi, c.cpi);
    EXPECT_EQ(v->m_nLpi, c.lpi);
    EXPECT_STREQ(v->m_szFaceName, c.face);
    EXPECT_EQ(v->m_bOemCharset, c.oem);
    EXPECT_EQ(v->m_bAnsiCharset, c.ansi);
    EXPECT_EQ(v->m_bAutoPitch, 1);
    EXPECT_FALSE(AfxQuitPending());
}

INSTANTIATE_TEST_SUITE_P(
    Words, OptionWordTest,
    ::testing::Values(
        // copies
        WordCase{"0", 1, 1, 400, 0, 0, 0, 0, "Courier New", 0, 0},
        WordCase{"x", 1, 1, 400, 0, 0, 0, 0, "Courier New", 0, 0},
        WordCase{"-2", -2, 1, 400, 0, 0, 0, 0, "Courier New", 0, 0},
        WordCase{"7abc", 7, 1, 400, 0, 0, 0, 0, "Courier New", 0, 0},
        WordCase{"4294967298", 2, 1, 400, 0, 0, 0, 0, "Courier New", 0, 0}, // overflow wraps, no crash
        // orientation: only the first character, case-sensitive
        WordCase{"1 Landscape", 1, 2, 400, 0, 0, 0, 0, "Courier New", 0, 0},
        WordCase{"1 L", 1, 2, 400, 0, 0, 0, 0, "Courier New", 0, 0},
        WordCase{"1 l", 1, 1, 400, 0, 0, 0, 0, "Courier New", 0, 0},
        WordCase{"1 landscape", 1, 1, 400, 0, 0, 0, 0, "Courier New", 0, 0},
        WordCase{"1 P", 1, 1, 400, 0, 0, 0, 0, "Courier New", 0, 0},
        // font aliases and plain faces
        WordCase{"1 P mslinedraw", 1, 1, 400, 0, 0, 0, 0, "MS LineDraw", 0, 0},
        WordCase{"1 P courier", 1, 1, 400, 0, 0, 0, 0, "Courier", 0, 0},
        WordCase{"1 P Courier", 1, 1, 400, 0, 0, 0, 0, "Courier", 0, 0},
        WordCase{"1 P terminal", 1, 1, 400, 0, 0, 0, 0, "Terminal", 0, 0},
        WordCase{"1 P courieroem", 1, 1, 400, 0, 0, 0, 0, "Courier New", 1, 0},
        WordCase{"1 P courieransi", 1, 1, 400, 0, 0, 0, 0, "Courier New", 0, 1},
        WordCase{"1 P Consolas", 1, 1, 400, 0, 0, 0, 0, "Consolas", 0, 0},
        // a font word longer than the face name holds is cut to 31 characters
        WordCase{"1 P ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 1, 1, 400, 0, 0, 0, 0,
                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", 0, 0},
        // weight and slant
        WordCase{"1 P courier n", 1, 1, 400, 0, 0, 0, 0, "Courier", 0, 0},
        WordCase{"1 P courier s", 1, 1, 600, 0, 0, 0, 0, "Courier", 0, 0},
        WordCase{"1 P courier b", 1, 1, 700, 0, 0, 0, 0, "Courier", 0, 0},
        WordCase{"1 P courier B", 1, 1, 400, 0, 0, 0, 0, "Courier", 0, 0},
        WordCase{"1 P courier b i", 1, 1, 700, 1, 0, 0, 0, "Courier", 0, 0},
        WordCase{"1 P courier b I", 1, 1, 700, 0, 0, 0, 0, "Courier", 0, 0},
        // pitch
        WordCase{"1 P courier n n ?", 1, 1, 400, 0, 0, 0, 0, "Courier", 0, 0},
        WordCase{"1 P courier n n 10", 1, 1, 400, 0, 10, 0, 0, "Courier", 0, 0},
        WordCase{"1 P courier n n 1006", 1, 1, 400, 0, 0, 10, 6, "Courier", 0, 0},
        WordCase{"1 P courier n n 1208", 1, 1, 400, 0, 0, 12, 8, "Courier", 0, 0},
        WordCase{"1 P courier n n -5", 1, 1, 400, 0, -5, 0, 0, "Courier", 0, 0},
        // a code ending in 00 keeps its characters per inch and uses 6 lines per inch
        WordCase{"1 P courier n n 1000", 1, 1, 400, 0, 0, 10, 6, "Courier", 0, 0},
        WordCase{"1 P courier n n 100", 1, 1, 400, 0, 0, 1, 6, "Courier", 0, 0}));

TEST_F(ReadJobOptionsTest, WordsAfterMissingPositionKeepDefaults)
{
    auto v = Parse("lumo {T} 3 L");
    EXPECT_EQ(v->m_nCopies, 3);
    EXPECT_EQ(v->m_nOrientation, 2);
    EXPECT_STREQ(v->m_szFaceName, "Courier New");
    EXPECT_EQ(v->m_nWeight, 400);
}

TEST_F(ReadJobOptionsTest, WordRules)
{
    // Runs of blanks count as one separator; a tab belongs to a word.
    auto v = Parse("   lumo    {T}    2   L  courier\tnew");
    EXPECT_EQ(v->m_strTextPath, text.c_str());
    EXPECT_EQ(v->m_nCopies, 2);
    EXPECT_EQ(v->m_nOrientation, 2);
    EXPECT_STREQ(v->m_szFaceName, "courier\tnew");
}

TEST_F(ReadJobOptionsTest, QuotedFileWordKeepsItsQuotes)
{
    auto v = Parse("lumo \"{T}\" 2");
    EXPECT_EQ(v->m_strTextPath, ("\"" + text + "\"").c_str());
    EXPECT_EQ(v->m_nCopies, 2);
}

TEST_F(ReadJobOptionsTest, ProgramPathWithBlankShiftsWords)
{
    auto v = Parse("\"/opt/my tools/lumo\" {T} 2");
    EXPECT_EQ(v->m_strTextPath, "tools/lumo\"");
    EXPECT_EQ(v->m_nCopies, 1); // the file word took the copies position
}

TEST_F(ReadJobOptionsTest, VeryLongCommandLineIsReadWhole)
{
    // No 299-character limit: the option words at the end of a long line count.
    const std::string longFace(400, 'F');
    auto v = Parse("lumo {T} 4 L " + longFace + " b i 12");
    EXPECT_EQ(v->m_nCopies, 4);
    EXPECT_EQ(std::string(v->m_szFaceName), longFace.substr(0, 31));
    EXPECT_EQ(v->m_nWeight, 700);
    EXPECT_EQ(v->m_bItalic, 1);
    EXPECT_EQ(v->m_nPitch, 12);
}

// Failure cases A to E: message, quit request with a failure status, settings.
TEST_F(ReadJobOptionsTest, CaseANoWordShowsTheCommandLine)
{
    auto v = Parse("   ");
    ASSERT_EQ(log.Texts(), std::vector<std::string>{"   "});
    EXPECT_EQ(QuitCode(), CCartaView::QUIT_FAILURE);
    EXPECT_EQ(v->m_bOptionsRead, 1);
    EXPECT_TRUE(v->m_strTextPath.IsEmpty());
    EXPECT_EQ(v->m_nCopies, 1); // parse defaults from the start: nothing unset
    EXPECT_STREQ(v->m_szFaceName, "Courier New");
}

TEST_F(ReadJobOptionsTest, CaseBOneWordShowsUsage)
{
    Parse("lumo");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{USAGE});
    EXPECT_EQ(log.Boxes()[0].first, "Lumo");
    EXPECT_EQ(QuitCode(), CCartaView::QUIT_FAILURE);
}

TEST_F(ReadJobOptionsTest, CaseCMissingWordShowsFirstWord)
{
    for (const char* line : {"C:\\lumo.exe /p", "lumo /px", "lumo /p /pt", "lumo /px bolla.txt", "lumo /p /px bolla.txt"}) {
        MessageLog caseLog;
        auto v = Parse(line);
        EXPECT_EQ(caseLog.Texts(), std::vector<std::string>{std::string(line).substr(0, std::string(line).find(' '))})
            << line;
        EXPECT_EQ(QuitCode(), CCartaView::QUIT_FAILURE) << line;
        EXPECT_EQ(v->m_bBatch, 1) << line;
        EXPECT_TRUE(v->m_strTextPath.IsEmpty()) << line;
    }
}

TEST_F(ReadJobOptionsTest, CaseDPitchZeroEndsParse)
{
    const std::string bmp = dir.Write("form.bmp", "BM");
    for (const char* pitch : {"0", "abc"}) {
        MessageLog caseLog;
        auto v = Parse("lumo {T} 2 L courier b i " + std::string(pitch) + " " + bmp + " 1 2 3 4");
        EXPECT_EQ(caseLog.Texts(), std::vector<std::string>{"dimensione Font = 0"});
        EXPECT_EQ(QuitCode(), CCartaView::QUIT_FAILURE);
        EXPECT_TRUE(v->m_strBitmapPath.IsEmpty());
        EXPECT_EQ(v->m_nBmpX, 0);
        EXPECT_EQ(v->m_nWeight, 700);
    }
}

TEST_F(ReadJobOptionsTest, CaseEMissingBitmapGoesOn)
{
    const std::string missing = dir.Path() + "/nothere.bmp";
    auto v = Parse("lumo {T} 1 P courier n n 10 " + missing + " 10 20 30 40");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"errore apertura: " + missing});
    EXPECT_EQ(QuitCode(), CCartaView::QUIT_FAILURE);
    EXPECT_EQ(v->m_strBitmapPath, missing.c_str());
    EXPECT_EQ(v->m_nBmpX, 10);
    EXPECT_EQ(v->m_nBmpY, 20);
    EXPECT_EQ(v->m_nBmpCx, 30);
    EXPECT_EQ(v->m_nBmpCy, 40);
}

TEST_F(ReadJobOptionsTest, ExistingBitmapAndFolderAsBitmap)
{
    const std::string bmp = dir.Write("form.bmp", "BM");
    auto v = Parse("lumo {T} 1 P courier n n 10 " + bmp);
    EXPECT_TRUE(log.Boxes().empty());
    EXPECT_FALSE(AfxQuitPending());

    MessageLog folderLog;
    auto w = Parse("lumo {T} 1 P courier n n 10 " + dir.Path());
    EXPECT_EQ(folderLog.Texts(), std::vector<std::string>{"errore apertura: " + dir.Path()});
}

// The option file: read for every parse that reaches the file word, used only
// when no option word follows the file word on the command line.
TEST_F(ReadJobOptionsTest, OptionFileSuppliesWords)
{
    dir.Write("bolla.txt$", "2 L couriernew b i 1208");
    auto v = Parse("lumo /p {T}");
    EXPECT_EQ(v->m_nCopies, 2);
    EXPECT_EQ(v->m_nOrientation, 2);
    EXPECT_STREQ(v->m_szFaceName, "Courier New");
    EXPECT_EQ(v->m_nWeight, 700);
    EXPECT_EQ(v->m_bItalic, 1);
    EXPECT_EQ(v->m_nCpi, 12);
    EXPECT_EQ(v->m_nLpi, 8);
    EXPECT_EQ(v->m_nPitch, 0);
}

TEST_F(ReadJobOptionsTest, CommandLineWordsWinOverOptionFile)
{
    dir.Write("bolla.txt$", "2 L couriernew b i 1208");
    auto v = Parse("lumo /p {T} 3");
    EXPECT_EQ(v->m_nCopies, 3);
    EXPECT_EQ(v->m_nOrientation, 1);
    EXPECT_EQ(v->m_nWeight, 400);
    EXPECT_EQ(v->m_nCpi, 0);
    EXPECT_STREQ(v->m_szOptionText, "2 L couriernew b i 1208"); // read all the same
}

TEST_F(ReadJobOptionsTest, OptionFileFiltering)
{
    struct Case {
        std::string bytes;
        std::string kept;
    } cases[] = {
        {"2\r\nL", "2L"},                                  // lines join
        {"2 \r\nL", "2 L"},                                // unless a blank ends the first
        {"2 L\x1a" "courier b", "2 L"},                    // SUB ends the text
        {"2\tL {x|y}~ \x7f\xa5z", "2L xy z"},              // tab, braces, tilde, high bytes dropped
        {std::string(3000, 'a'), std::string(512, 'a')},   // no more than the option text holds
        {"", ""},
    };
    for (const Case& c : cases) {
        dir.Write("bolla.txt$", c.bytes);
        CCartaView view;
        view.m_strTextPath = text.c_str();
        view.LoadOptionFile();
        EXPECT_EQ(std::string(view.m_szOptionText), c.kept);
    }
}

TEST_F(ReadJobOptionsTest, OptionFileOnTwoLinesJoinsWords)
{
    dir.Write("bolla.txt$", "2\r\nL\r\n");
    auto v = Parse("lumo {T}");
    EXPECT_EQ(v->m_nCopies, 2);
    EXPECT_EQ(v->m_nOrientation, 1); // the orientation position is empty
}

// A FIFO named as the option file or the bitmap is no file to read: the parse
// goes on at once instead of waiting for a writer.
TEST_F(ReadJobOptionsTest, FifoAsOptionFileOrBitmapDoesNotBlock)
{
    {
        FifoWithoutWriter options(text + "$");
        auto v = Parse("lumo /p {T}");
        EXPECT_FALSE(options.Rescued()) << "the option file was waited for";
        EXPECT_STREQ(v->m_szOptionText, "");
        ExpectParseDefaults(*v);
        EXPECT_TRUE(log.Boxes().empty());
    }
    FifoWithoutWriter bitmap(dir.Path() + "/form.bmp");
    auto v = Parse("lumo {T} 1 P courier n n 10 " + bitmap.Path() + " 10 20 30 40");
    EXPECT_FALSE(bitmap.Rescued()) << "the bitmap was waited for";
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"errore apertura: " + bitmap.Path()});
    EXPECT_EQ(QuitCode(), CCartaView::QUIT_FAILURE);
    EXPECT_EQ(v->m_nBmpX, 10);
    EXPECT_EQ(v->m_nBmpCy, 40);
}

TEST_F(ReadJobOptionsTest, MissingOptionFileIsNoFailure)
{
    auto v = Parse("lumo {T}");
    EXPECT_STREQ(v->m_szOptionText, "");
    EXPECT_TRUE(log.Boxes().empty());
}

} // namespace
