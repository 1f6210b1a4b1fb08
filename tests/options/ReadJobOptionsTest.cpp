#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "FakePrinterStore.h"
#include "TestSupport.h"
#include "platform/system/CommandLine.h"
#include "platform/system/QuitRequest.h"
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

// The copies word is a count from 1 to the print server's MaxCopies: fewer
// (0, negative, no digits) is one copy; more refuses the job before a page
// is made, however long the word, never wrapping into a small count.
TEST_F(ReadJobOptionsTest, CopiesWordIsHeldToTheServersLimit)
{
    dir.Folder("server");
    dir.Write("server/cupsd.conf", "MaxCopies 5\n");
    const ScopedEnv root("CUPS_SERVERROOT", dir.Path() + "/server");
    struct Case {
        const char* pszWord;
        int nCopies; // when the job goes on
        bool bRefused;
    };
    const Case cases[] = {
        {"5", 5, false},           {"6", 0, true},         {"0", 1, false},
        {"x", 1, false},           {"-3", 1, false},       {"-4294967290", 1, false},
        {"-32769", 1, false},      {"5x", 5, false},       {"4294967297", 0, true},
        {"99999999999999999999", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWord);
        const MessageLog words;
        auto v = Parse(std::string("lumo /p {T} ") + c.pszWord + " L");
        if (!c.bRefused) {
            EXPECT_EQ(v->m_nCopies, c.nCopies);
            EXPECT_EQ(v->m_nOrientation, 2);
            EXPECT_TRUE(words.Boxes().empty());
            EXPECT_FALSE(AfxQuitPending());
            continue;
        }
        EXPECT_EQ(words.Texts(), std::vector<std::string>{std::string("numero di copie oltre il limite del server "
                                                                      "(MaxCopies 5), lavoro rifiutato: \"") +
                                                          c.pszWord + "\""});
        EXPECT_EQ(QuitCode(), CCartaView::QUIT_FAILURE);
        EXPECT_EQ(v->m_nOrientation, 1); // the parse ends at the word
    }
}

// A server that allows more copies than a job's copies can carry holds
// them to the most they carry.
TEST_F(ReadJobOptionsTest, CopiesLimitIsWhatAJobCarries)
{
    dir.Folder("server");
    dir.Write("server/cupsd.conf", "MaxCopies 100000\n");
    const ScopedEnv root("CUPS_SERVERROOT", dir.Path() + "/server");
    EXPECT_EQ(Parse("lumo /p {T} 32767")->m_nCopies, 32767);
    EXPECT_FALSE(AfxQuitPending());
    const MessageLog words;
    Parse("lumo /p {T} 32768");
    EXPECT_EQ(words.Texts(), std::vector<std::string>{"numero di copie oltre il limite del server (MaxCopies 32767), "
                                                      "lavoro rifiutato: \"32768\""});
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
        WordCase{"-2", 1, 1, 400, 0, 0, 0, 0, "Courier New", 0, 0},
        WordCase{"7abc", 7, 1, 400, 0, 0, 0, 0, "Courier New", 0, 0},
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

// A file word in double quotes is read as the printer name is: to its
// closing quote, blanks included, without the quotes.
TEST_F(ReadJobOptionsTest, QuotedFileWordIsReadToItsClosingQuote)
{
    struct Case {
        const char* line;
        const char* path;
        int copies, orientation;
        const char* printer; // the printer step's printer, or empty
    } cases[] = {
        {"lumo \"{T}\" 2", "{T}", 2, 1, ""},
        {"lumo \"/a b/c  d.txt\" 3 L", "/a b/c  d.txt", 3, 2, ""},
        {"lumo \"/a b/c.txt\"", "/a b/c.txt", 1, 1, ""},
        {"lumo /p \"/a b/c.txt\"   4", "/a b/c.txt", 4, 1, ""},
        {"lumo /px \"/a b/c.txt\" \"Laser Jet III\" 5 L", "/a b/c.txt", 5, 2, "Laser Jet III"},
        {"lumo /p /pt \"/a b/c.txt\" \"Laser Jet III\" drv LPT1:", "/a b/c.txt", 1, 2, "Laser Jet III"},
        // no closing quote: the rest of the line, as for the printer name
        {"lumo \"/a b/c.txt 2", "/a b/c.txt 2", 1, 1, ""},
        // a quote inside a word is an ordinary character, as before
        {"lumo a\"b 2", "a\"b", 2, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ScopedFakeStore store;
        store.Add("Laser Jet III", DMORIENT_PORTRAIT, 1);
        auto v = Parse(c.line);
        std::string path = c.path;
        if (path == "{T}")
            path = text;
        EXPECT_EQ(v->m_strTextPath, path.c_str());
        EXPECT_EQ(v->m_nCopies, c.copies);
        EXPECT_EQ(v->m_nOrientation, c.orientation);
        const std::vector<std::string> step = {"open Laser Jet III", "read Laser Jet III", "open Laser Jet III",
                                               "read Laser Jet III", "write Laser Jet III"};
        EXPECT_EQ(store.calls, *c.printer ? step : std::vector<std::string>{});
    }
    EXPECT_TRUE(log.Boxes().empty());
}

// Command lines as the program is given them (argv), rebuilt into the
// Windows form: text paths with blanks, and a program in a folder whose name
// holds one, read right with and without option words and switches.
TEST_F(ReadJobOptionsTest, ArgumentListsWithBlanksReadRight)
{
    std::filesystem::create_directory(dir.Path() + "/my reports");
    const std::string plain = dir.Write("my reports/bolla 1.txt", "ABC\r\n");
    const std::string listed = dir.Write("my reports/with options.txt", "ABC\r\n");
    dir.Write("my reports/with options.txt$", "2 L couriernew b i 1208");
    struct Case {
        std::vector<std::string> args; // "P" is the plain text, "O" the one with an option file
        int batch, copies, orientation, weight, italic, cpi, lpi;
        bool step; // the printer step ran on "Laser Jet III"
    } cases[] = {
        {{"lumo", "P"}, 0, 1, 1, 400, 0, 0, 0, false},
        {{"lumo", "P", "2", "L"}, 0, 2, 2, 400, 0, 0, 0, false},
        {{"lumo", "/p", "P", "3", "L", "couriernew", "b", "i", "1208"}, 1, 3, 2, 700, 1, 12, 8, false},
        {{"lumo", "/p", "O"}, 1, 2, 2, 700, 1, 12, 8, false},
        {{"lumo", "/px", "P", "Laser Jet III", "1", "L"}, 1, 1, 2, 400, 0, 0, 0, true},
        {{"lumo", "/px", "O", "Laser Jet III"}, 1, 2, 2, 700, 1, 12, 8, true},
        {{"lumo", "/pt", "P", "Laser Jet III", "drv", "port"}, 1, 1, 1, 400, 0, 0, 0, true},
        {{"/opt/my tools/lumo", "P", "2"}, 0, 2, 1, 400, 0, 0, 0, false},
        {{"/opt/my tools/lumo", "/p", "O"}, 1, 2, 2, 700, 1, 12, 8, false},
        {{"/opt/my tools/lumo", "/p", "/px", "P", "Laser Jet III", "4", "L"}, 1, 4, 2, 400, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        std::string trace;
        std::vector<std::string> argv;
        for (const std::string& arg : c.args) {
            argv.push_back(arg == "P" ? plain : arg == "O" ? listed : arg);
            trace += argv.back() + " | ";
        }
        SCOPED_TRACE(trace);
        ScopedFakeStore store;
        store.Add("Laser Jet III", DMORIENT_PORTRAIT, 1);
        MessageLog caseLog;
        AfxSetCommandWords(argv);
        CCartaView v;
        v.ReadJobOptions();
        const std::string& expected = std::find(c.args.begin(), c.args.end(), "O") != c.args.end() ? listed : plain;
        EXPECT_EQ(v.m_strTextPath, expected.c_str());
        CFile file;
        EXPECT_TRUE(file.Open(v.m_strTextPath, CFile::modeRead));
        EXPECT_EQ(v.m_bBatch, c.batch);
        EXPECT_EQ(v.m_nCopies, c.copies);
        EXPECT_EQ(v.m_nOrientation, c.orientation);
        EXPECT_EQ(v.m_nWeight, c.weight);
        EXPECT_EQ(v.m_bItalic, c.italic);
        EXPECT_EQ(v.m_nCpi, c.cpi);
        EXPECT_EQ(v.m_nLpi, c.lpi);
        EXPECT_EQ(std::count(store.calls.begin(), store.calls.end(), "write Laser Jet III"), c.step ? 1 : 0);
        if (c.step) {
            EXPECT_EQ(store.printers["Laser Jet III"].dm.dmOrientation, c.orientation);
        }
        EXPECT_TRUE(caseLog.Boxes().empty());
        EXPECT_FALSE(AfxQuitPending());
    }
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
        // The word, and where it was written.
        EXPECT_EQ(caseLog.Texts(),
                  std::vector<std::string>{"dimensione Font = 0: \"" + std::string(pitch) + "\" sulla riga di comando"});
        EXPECT_EQ(QuitCode(), CCartaView::QUIT_FAILURE);
        EXPECT_TRUE(v->m_strBitmapPath.IsEmpty());
        EXPECT_EQ(v->m_nBmpX, 0);
        EXPECT_EQ(v->m_nWeight, 700);
    }
}

TEST_F(ReadJobOptionsTest, CaseDPitchZeroFromTheOptionFileNamesThatFile)
{
    dir.Write("bolla.txt$", "2 L courier b i zero");
    auto v = Parse("lumo /p {T}");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"dimensione Font = 0: \"zero\" nel file di opzioni " + text + "$"});
    EXPECT_EQ(QuitCode(), CCartaView::QUIT_FAILURE);
}

TEST_F(ReadJobOptionsTest, CaseEMissingBitmapGoesOn)
{
    const std::string missing = dir.Path() + "/nothere.bmp";
    auto v = Parse("lumo {T} 1 P courier n n 10 " + missing + " 10 20 30 40");
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"errore apertura: " + missing + ": " + std::strerror(ENOENT)});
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
    EXPECT_EQ(folderLog.Texts(), std::vector<std::string>{"errore apertura: " + dir.Path() + ": " + std::strerror(EISDIR)});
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
const std::string kNotRegular = "not a regular file (a FIFO, a device or a socket)";

TEST_F(ReadJobOptionsTest, FifoAsOptionFileOrBitmapDoesNotBlock)
{
    {
        // An option file that is there but is no file cannot be read: the
        // job must not run with settings nobody asked for.
        FifoWithoutWriter options(text + "$");
        auto v = Parse("lumo /p {T}");
        EXPECT_FALSE(options.Rescued()) << "the option file was waited for";
        EXPECT_STREQ(v->m_szOptionText, "");
        ExpectParseDefaults(*v);
        EXPECT_EQ(log.Texts(), std::vector<std::string>{"errore apertura: " + text + "$: " + kNotRegular});
        EXPECT_EQ(QuitCode(), CCartaView::QUIT_FAILURE);
    }
    AfxClearQuit();
    FifoWithoutWriter bitmap(dir.Path() + "/form.bmp");
    auto v = Parse("lumo {T} 1 P courier n n 10 " + bitmap.Path() + " 10 20 30 40");
    EXPECT_FALSE(bitmap.Rescued()) << "the bitmap was waited for";
    EXPECT_EQ(log.Texts(),
              (std::vector<std::string>{"errore apertura: " + text + "$: " + kNotRegular,
                                        "errore apertura: " + bitmap.Path() + ": " + kNotRegular}));
    EXPECT_EQ(QuitCode(), CCartaView::QUIT_FAILURE);
    EXPECT_EQ(v->m_nBmpX, 10);
    EXPECT_EQ(v->m_nBmpCy, 40);
}

// An option file that is there and cannot be read stops the job; one that
// is not there (a link to nothing, a name too long to exist) is no failure.
TEST_F(ReadJobOptionsTest, OptionFileThereButUnreadableIsReported)
{
    struct Case {
        const char* pszWhat;
        std::string strText;
        std::function<void(const std::string&)> make;
        bool bReported;
    };
    const Case cases[] = {
        {"a folder", text, [](const std::string& path) { std::filesystem::create_directory(path); }, true},
        {"a link to nothing", text,
         [](const std::string& path) { std::filesystem::create_symlink("nowhere", path); }, false},
        // 255 bytes, the longest name: the option file's name is one too many.
        {"a name too long", dir.Write(std::string(255, 'x'), "ABC\r\n"), [](const std::string&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        AfxClearQuit();
        const size_t nBoxes = log.Boxes().size();
        c.make(c.strText + "$");
        AfxSetRawCommandLine(("lumo /p " + c.strText).c_str());
        CCartaView view;
        view.ReadJobOptions();
        ExpectParseDefaults(view);
        if (c.bReported) {
            ASSERT_EQ(log.Boxes().size(), nBoxes + 1);
            EXPECT_EQ(log.Texts().back(), "errore apertura: " + c.strText + "$: " + std::strerror(EISDIR));
            EXPECT_EQ(QuitCode(), CCartaView::QUIT_FAILURE);
        } else {
            EXPECT_EQ(log.Boxes().size(), nBoxes);
            EXPECT_EQ(QuitCode(), -1);
        }
        std::error_code ignored;
        std::filesystem::remove(c.strText + "$", ignored);
    }
}

TEST_F(ReadJobOptionsTest, MissingOptionFileIsNoFailure)
{
    auto v = Parse("lumo {T}");
    EXPECT_STREQ(v->m_szOptionText, "");
    EXPECT_TRUE(log.Boxes().empty());
}

} // namespace
