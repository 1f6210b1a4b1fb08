// Reports of every shape printed by the lumo program into "Lumo PDF", as a
// user prints them, and read back with poppler: every line of the text is
// on the paper, in order, on the page it belongs to. Pages end where the
// sheet ends (orientation, lines per inch, paper), at a form feed before
// that, or where the reader's window of 20000 bytes is full; NULs keep the
// fields in their columns; UTF-8 and Windows-1252 texts show their letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "PdfReadBack.h"
#include "TestSupport.h"

namespace {

std::string Quoted(const std::string& s)
{
    return "'" + s + "'";
}

// Line n's tag, the first word of its line: R1, R2, ...
std::string Tag(int n)
{
    return "R" + std::to_string(n);
}

bool IsTag(const std::string& word)
{
    return word.size() > 1 && word[0] == 'R' &&
           std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// nLines tagged lines, padded to nWidth, ending in CR LF, with a form feed
// after every nPerPage lines (0: none), as a line-printer program writes.
std::string Report(int nLines, int nPerPage = 0, int nWidth = 0)
{
    std::string text;
    for (int n = 1; n <= nLines; ++n) {
        std::string line = Tag(n) + " ARTICOLO";
        if (static_cast<int>(line.size()) < nWidth)
            line += " " + std::string(static_cast<size_t>(nWidth) - line.size() - 1, 'x');
        text += line + "\r\n";
        if (nPerPage > 0 && n % nPerPage == 0 && n < nLines)
            text += "\f";
    }
    return text;
}

// The same lines, each given as it is, in CR LF lines.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// A word expected on page 1, on the line of the tag, at this column.
struct Placed {
    std::string strWord;
    std::string strTag;
    int nColumn;
};

struct Shape {
    const char* name;
    std::string text;
    std::vector<std::string> options; // the option words after the file
    const char* pszPaper;             // "Lumo PDF"'s paper
    std::vector<int> pages;           // how many tagged lines each page holds
    std::vector<Placed> placed;       // pitch 10 (7.2 points a column) only
};

void PrintTo(const Shape& s, std::ostream* os)
{
    *os << s.name;
}

const std::vector<std::string> A4_PORTRAIT_6LPI = {"1", "P", "couriernew", "n", "n", "10"};
const std::vector<std::string> A4_LANDSCAPE_6LPI = {"1", "L", "couriernew", "n", "n", "10"};
const std::vector<std::string> PORTRAIT_8LPI = {"1", "P", "couriernew", "n", "n", "1208"};
const std::vector<std::string> LANDSCAPE_8LPI = {"1", "L", "couriernew", "n", "n", "1208"};
const std::vector<std::string> OEM_FACE = {"1", "P", "courieroem", "n", "n", "10"};
constexpr double POINTS_PER_COLUMN = 7.2; // 10 characters per inch

std::vector<int> Pages(std::initializer_list<int> sizes)
{
    return sizes;
}

// Prints the text as a user would, from a folder of its own, with "Lumo PDF"
// on this paper (its settings in a private home).
ProgramResult PrintOnPaper(const TempDir& dir, const std::string& text, const std::vector<std::string>& options,
                           const std::string& strPaper)
{
    const std::string home = dir.Path() + "/home";
    std::filesystem::create_directories(home + "/.config/lumo");
    dir.Write("home/.config/lumo/pdf-printer.conf", "paper=" + strPaper + "\n");
    dir.Write("report.txt", text);
    std::vector<std::string> argv{LUMO_PROGRAM, "/p", "report.txt"};
    argv.insert(argv.end(), options.begin(), options.end());
    return RunProgram(argv, dir.Path(), {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config"}, 300);
}

class PaperShapesTest : public ::testing::TestWithParam<Shape> {
protected:
    TempDir dir;
};

TEST_P(PaperShapesTest, EveryLineIsOnThePaperInOrderOnItsPage)
{
    const Shape& shape = GetParam();
    const ProgramResult result = PrintOnPaper(dir, shape.text, shape.options, shape.pszPaper);
    ASSERT_EQ(result.nStatus, 0) << result.strError;
    const std::string pdf = dir.Path() + "/report.txt.pdf";
    const std::string info = CommandOutput("pdfinfo " + Quoted(pdf) + " 2>/dev/null");
    ASSERT_EQ(ReportField(info, "Pages"), std::to_string(shape.pages.size()));

    // The first tag of each page; long jobs are read back at their first
    // page, around page 65,536 and at their last page.
    const int nPages = static_cast<int>(shape.pages.size());
    std::vector<int> firstTag(static_cast<size_t>(nPages) + 1, 1);
    for (int p = 0; p < nPages; ++p)
        firstTag[static_cast<size_t>(p) + 1] = firstTag[static_cast<size_t>(p)] + shape.pages[static_cast<size_t>(p)];
    std::vector<int> pagesToRead;
    if (nPages <= 200) {
        pagesToRead.resize(static_cast<size_t>(nPages));
        std::iota(pagesToRead.begin(), pagesToRead.end(), 1);
    } else {
        pagesToRead = {1, 65535, 65536, 65537, nPages};
    }

    for (const int p : pagesToRead) {
        const std::vector<PdfPage> read = PdfPages(pdf, "-f " + std::to_string(p) + " -l " + std::to_string(p));
        ASSERT_EQ(read.size(), 1u) << "page " << p;
        const PdfPage& page = read[0];
        std::vector<PdfWord> tags;
        for (const PdfWord& word : page.words)
            if (IsTag(word.text))
                tags.push_back(word);
        std::stable_sort(tags.begin(), tags.end(), [](const PdfWord& a, const PdfWord& b) { return a.yMin < b.yMin; });
        std::vector<std::string> got, expected;
        for (const PdfWord& tag : tags) {
            got.push_back(tag.text);
            // On the sheet, not below or beside it.
            EXPECT_GE(tag.xMin, 0.0) << tag.text;
            EXPECT_LE(tag.yMax, page.height + 0.5) << tag.text << " on page " << p;
        }
        for (int n = firstTag[static_cast<size_t>(p) - 1]; n < firstTag[static_cast<size_t>(p)]; ++n)
            expected.push_back(Tag(n));
        EXPECT_EQ(got, expected) << "page " << p;
    }

    // Fields and letters where the line printer would have put them.
    if (!shape.placed.empty()) {
        const std::vector<PdfWord> words = PdfPages(pdf, "-f 1 -l 1").at(0).words;
        for (const Placed& placed : shape.placed) {
            const auto tag = std::find_if(words.begin(), words.end(),
                                          [&](const PdfWord& w) { return w.text == placed.strTag; });
            ASSERT_NE(tag, words.end()) << placed.strTag;
            const auto word = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) {
                return w.text == placed.strWord && std::fabs(w.yMin - tag->yMin) < 1.0;
            });
            ASSERT_NE(word, words.end()) << placed.strWord << " on the line of " << placed.strTag;
            EXPECT_NEAR((word->xMin - tag->xMin) / POINTS_PER_COLUMN, placed.nColumn, 0.25) << placed.strWord;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, PaperShapesTest,
    ::testing::Values(
        // 52-line pages at form feeds fit A4 portrait at 6 lpi (70 lines): as always.
        Shape{"PagesThatFit", Report(156, 52), A4_PORTRAIT_6LPI, "A4", Pages({52, 52, 52}), {}},
        // No form feed: A4 portrait holds 70 lines at 6 lpi, landscape 49.
        Shape{"A4Portrait6Lpi", Report(250), A4_PORTRAIT_6LPI, "A4", Pages({70, 70, 70, 40}), {}},
        Shape{"A4Landscape6Lpi", Report(250), A4_LANDSCAPE_6LPI, "A4", Pages({49, 49, 49, 49, 49, 5}), {}},
        // At 8 lpi: 93 and 66 lines on A4, 88 and 68 on Letter.
        Shape{"A4Portrait8Lpi", Report(250), PORTRAIT_8LPI, "A4", Pages({93, 93, 64}), {}},
        Shape{"A4Landscape8Lpi", Report(250), LANDSCAPE_8LPI, "A4", Pages({66, 66, 66, 52}), {}},
        Shape{"LetterPortrait6Lpi", Report(250), A4_PORTRAIT_6LPI, "Letter", Pages({66, 66, 66, 52}), {}},
        Shape{"LetterPortrait8Lpi", Report(250), PORTRAIT_8LPI, "Letter", Pages({88, 88, 74}), {}},
        Shape{"LetterLandscape8Lpi", Report(250), LANDSCAPE_8LPI, "Letter", Pages({68, 68, 68, 46}), {}},
        // A COBOL form of 52-line pages on a landscape queue at 6 lpi: each
        // page goes on over a second sheet.
        Shape{"CobolPagesOnLandscape", Report(104, 52), A4_LANDSCAPE_6LPI, "A4", Pages({49, 3, 49, 3}), {}},
        // 60 lines of 420 columns, automatic pitch: 25,320 bytes with no form
        // feed. The window holds 47 whole lines; the 48th begins page 2.
        Shape{"PageOf25000Bytes", Report(60, 0, 420), {}, "A4", Pages({47, 13}), {}},
        // COBOL low-values between the fields.
        Shape{"NulsInsideFields",
              Lines({std::string("R1\0\0\0\0\0\0ABC\0\0\0\0\0XYZ", 19),
                     std::string("R2\0\0\0\0\0\0\0\0\0\0\0\0\0END", 18)}),
              A4_PORTRAIT_6LPI, "A4", Pages({2}),
              {{"ABC", "R1", 8}, {"XYZ", "R1", 16}, {"END", "R2", 15}}},
        Shape{"Utf8Accents", Lines({"R1 Città perché € 12,50", "R2 però così"}), A4_PORTRAIT_6LPI, "A4", Pages({2}),
              {{"Città", "R1", 3}, {"perché", "R1", 9}, {"€", "R1", 16}, {"12,50", "R1", 18}, {"così", "R2", 8}}},
        Shape{"Windows1252Accents", Lines({"R1 Citt\xE0 perch\xE9 \x80 12,50", "R2 per\xF2 cos\xEC"}), A4_PORTRAIT_6LPI,
              "A4", Pages({2}),
              {{"Città", "R1", 3}, {"perché", "R1", 9}, {"€", "R1", 16}, {"12,50", "R1", 18}, {"così", "R2", 8}}},
        Shape{"Utf8WithByteOrderMark", "\xEF\xBB\xBF" + Lines({"R1 Città", "R2 fine"}), A4_PORTRAIT_6LPI, "A4",
              Pages({2}), {{"Città", "R1", 3}}},
        Shape{"OemBoxDrawingInUtf8", Lines({"R1 ┌────┐", "R2 │ ok │", "R3 └────┘"}), OEM_FACE, "A4", Pages({3}),
              {{"┌────┐", "R1", 3}, {"ok", "R2", 5}, {"│", "R2", 3}, {"└────┘", "R3", 3}}},
        Shape{"OemBoxDrawingInCodePage437", Lines({"R1 \xDA\xC4\xC4\xC4\xC4\xBF", "R2 \xB3 ok \xB3"}), OEM_FACE, "A4",
              Pages({2}), {{"┌────┐", "R1", 3}, {"ok", "R2", 5}}},
        // Past the 16-bit page numbers of the print dialog.
        Shape{"SeventyThousandPages", Report(70000, 1), A4_PORTRAIT_6LPI, "A4", std::vector<int>(70000, 1), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What could not come out whole is said once, at the end of the job, and
// the job has still printed: exit status 0.
TEST(PaperNotesTest, JobEndsWithANoteOnStandardError)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> options;
        std::string strNote;
    } cases[] = {
        // A4 portrait at 10 characters per inch: 82 columns.
        {"WideLines", Report(3, 0, 120) + "R4 short\r\n" + Report(2, 0, 83), A4_PORTRAIT_6LPI,
         "Lumo: righe più larghe del foglio: 5 righe oltre la colonna 82\n"},
        {"BlanksPastTheEdgeAreNothing", "R1 ok" + std::string(200, ' ') + "\r\n", A4_PORTRAIT_6LPI, ""},
        {"OneWideLineOnEachOfThreePages", Report(3, 1, 100), A4_PORTRAIT_6LPI,
         "Lumo: righe più larghe del foglio: 3 righe oltre la colonna 82\n"},
        {"CharactersTheFaceLacks", Lines({"R1 → ☺ ok", "R2 Città"}), A4_PORTRAIT_6LPI,
         "Lumo: caratteri non previsti dalla code page 1252 del font: 2 caratteri stampati come ?\n"},
        {"BoxDrawingWithTheOemFace", Lines({"R1 ┌─┐ €"}), OEM_FACE,
         "Lumo: caratteri non previsti dalla code page 437 del font: 1 carattere stampato come ?\n"},
        {"NothingToSay", Report(3), A4_PORTRAIT_6LPI, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const ProgramResult result = PrintOnPaper(dir, c.text, c.options, "A4");
        EXPECT_EQ(result.nStatus, 0) << c.name << ": " << result.strError;
        std::string notes;
        for (size_t at = result.strError.find("Lumo: "); at != std::string::npos;
             at = result.strError.find("Lumo: ", at + 1))
            notes += result.strError.substr(at, result.strError.find('\n', at) - at + 1);
        EXPECT_EQ(notes, c.strNote) << c.name;
        EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/report.txt.pdf")) << c.name;
    }
}

} // namespace
