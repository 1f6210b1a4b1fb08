#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "PagingFixture.h"

namespace {

using Lines = std::vector<std::string>;
using Pages = std::vector<Lines>;

const std::string SEP = "\xA5";

// One page's worth of bytes and the lines it must give.
struct LineCase {
    const char* name;
    std::string text;
    Lines lines;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class LineEncodingTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineEncodingTest, FirstPageLines)
{
    PagingFixture f(GetParam().text);
    f.view.ReadPage(TRUE);
    EXPECT_EQ(f.Lines(), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, LineEncodingTest,
    ::testing::Values(
        LineCase{"BlankLine", "\r\nX\r\n", {"", "X", ""}},
        LineCase{"Underline", "ABC\r___\r\nX", {"ABC" + SEP + "___", "X"}},
        LineCase{"LastLayerWins", "ABC\rDEF\rGHI\r\nX", {"ABC" + SEP + "GHI", "X"}},
        LineCase{"EmptyThirdLayer", "ABC\r___\r\r\nX", {"ABC", "X"}},
        LineCase{"EmptyFirstLayer", "\rABC\r\nX", {"ABC", "X"}},
        LineCase{"BoldByDoubleStrike", "ABC\rABC\r\nX", {"   " + SEP + "ABC", "X"}},
        // text typed after the last CR is closed as a layer when the line ends
        LineCase{"LfOnly", "ABC\nDEF\n", {"ABC", "DEF", ""}},
        LineCase{"PendingOverstrike", "ABC\rDEF\nX", {"ABC" + SEP + "DEF", "X"}},
        LineCase{"PendingBeforeFormFeed", "ABC\fDEF", {"ABC"}},
        LineCase{"PendingAtEndOfText", "ABC\r\nDEF", {"ABC", "DEF"}},
        LineCase{"PendingBeforeSub", "ABC\r\nDEF\x1aGHI\r\n", {"ABC", "DEF"}},
        // a NUL (COBOL low-values) takes its cell and prints nothing
        LineCase{"NulTakesACell", std::string("AB\0CD\r\nX", 8), {"AB CD", "X"}},
        LineCase{"NulFieldsKeepTheirColumns", std::string("AAA\0\0\0BBB\0\0CC\r\n", 15), {"AAA   BBB  CC", ""}},
        LineCase{"NulInOverstrike", std::string("ABC\r\0B\0\r\n", 10), {"A C" + SEP + " B ", ""}},
        LineCase{"NulPendingIsBlankLayer", std::string("ABC\r___\r\0\nX", 11), {"ABC" + SEP + "   ", "X"}},
        // TAB stops every 8 columns, over blank cells
        LineCase{"TabStops", "AB\tCD\tEF\r\n", {"AB      CD      EF", ""}},
        LineCase{"TabAtAStop", "\tA\r\n12345678\tB\r\n1234567\tC\r\n",
                 {"        A", "12345678        B", "1234567 C", ""}},
        LineCase{"TabAfterNulFields", std::string("AB\0\0\tX\r\n", 8), {"AB      X", ""}},
        LineCase{"TabInOverstrike", "ABCDEFGHIJ\r\t__\r\n", {"ABCDEFGHIJ" + SEP + "        __", ""}},
        LineCase{"TabAtTheLineEnd", "AB\t\r\n", {"AB      ", ""}},
        LineCase{"TabAndA5", "A\tB\xA5" "C\r\n", {"A       B\xA5" "C", ""}},
        // a backspace strikes the next character on the column before
        LineCase{"BackspaceBold", "X\bX\r\n", {" " + SEP + "X", ""}},
        LineCase{"BackspaceUnderlineFirst", "_\bX\r\n", {"X" + SEP + "_", ""}},
        LineCase{"BackspaceUnderlineAfter", "X\b_\r\n", {"X" + SEP + "_", ""}},
        LineCase{"StruckThreeTimes", "W\bW\bW\r\n", {" " + SEP + "W", ""}},
        LineCase{"BoldAndUnderlined", "_\bX\bX\r\n", {"_" + SEP + "X", ""}},
        LineCase{"OtherPairBothDrawn", "A\bB\r\n", {"A" + SEP + "B", ""}},
        LineCase{"BlankStruckChangesNothing", "AB\b \r\n", {"AB", ""}},
        LineCase{"BackspaceAtColumnZero", "\b\bAB\r\n", {"AB", ""}},
        LineCase{"SeveralBackspaces", "ABC\b\b\b___ D\r\n", {"ABC D" + SEP + "___  ", ""}},
        LineCase{"NroffBoldWord", "N\bNA\bAM\bME\bE\r\n", {"    " + SEP + "NAME", ""}},
        LineCase{"NroffUnderlinedWord", "_\bu_\bs_\be\r\n", {"use" + SEP + "___", ""}},
        LineCase{"BackspaceAfterTab", "\t\bX\r\n", {"       X", ""}},
        // CR and backspace overstrike in one line: each column struck in turn
        LineCase{"CrOverBackspace", "X\bX YZ\r   __\r\n", {"  YZ_" + SEP + "X  _ ", ""}},
        LineCase{"BackspaceOverCr", "ABC\rA\b_\r\n", {"_BC" + SEP + "A  ", ""}},
        LineCase{"CrFillInWithBackspaceBold", "___\rX\bXY\r\n", {" Y_" + SEP + "X  ", ""}},
        LineCase{"LongLayerKept", std::string(1000, 'W') + "\r\n", {std::string(1000, 'W'), ""}},
        LineCase{"SingleByteText", "A", {"A"}},
        LineCase{"FormFeedFirstIsIgnored", "\fABC\r\n\fDEF", {"ABC"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageReaderTest, HundredLinePages)
{
    PagingFixture f(NumberedLines(250));
    f.Restart();
    EXPECT_TRUE(f.view.ReadPage(TRUE));
    EXPECT_EQ(f.view.m_nLines, 100);
    EXPECT_EQ(f.view.m_lines[0].str(), "L1");
    EXPECT_TRUE(f.view.ReadPage(TRUE));
    EXPECT_EQ(f.view.m_lines[0].str(), "L101");
    EXPECT_FALSE(f.view.ReadPage(TRUE));
    EXPECT_EQ(f.view.m_nPage, 3u);
    EXPECT_EQ(f.view.m_nLines, 51); // 50 lines and one empty line
    EXPECT_EQ(f.view.m_lines[49].str(), "L250");
    EXPECT_EQ(f.view.m_lines[50].str(), "");
    EXPECT_EQ(f.view.m_lines.GetSize(), 100);
    EXPECT_EQ(f.view.m_nPagePos, f.view.m_nTextLength + 1);

    // Reading after the last page changes nothing.
    EXPECT_FALSE(f.view.ReadPage(TRUE));
    EXPECT_EQ(f.view.m_nPage, 3u);
    EXPECT_EQ(f.view.m_nLines, 51);
    EXPECT_EQ(f.view.m_lines[0].str(), "L201");
}

// A page holds the lines that fit the sheet: at that limit it ends and the
// next line begins the next page; a form feed before it ends the page as
// always. Nothing is lost, and the pages read back are the pages read forward.
TEST(PageReaderTest, PagesEndWhereTheSheetEnds)
{
    struct Case {
        const char* name;
        std::string text;
        int nLimit;
        std::vector<size_t> sizes; // lines of each page, the empty one at the text's end included
    } cases[] = {
        {"A4PortraitSixLpi", NumberedLines(250), 70, {70, 70, 70, 41}},
        {"A4LandscapeSixLpi", NumberedLines(250), 49, {49, 49, 49, 49, 49, 6}},
        {"CobolPagesThatFit", Repeat(NumberedLines(52) + "\f", 3), 70, {52, 52, 53}},
        {"CobolPagesThatDoNotFit", Repeat(NumberedLines(52) + "\f", 2), 49, {49, 3, 49, 4}},
        {"LimitThenFormFeed", NumberedLines(70) + "\f" + NumberedLines(3), 70, {70, 4}},
        {"OneLineAPage", NumberedLines(3), 1, {1, 1, 1}},
        {"HundredAtMost", NumberedLines(250), 100, {100, 100, 51}},
    };
    for (const Case& c : cases) {
        PagingFixture f(c.text);
        f.view.SetPaperFit(c.nLimit, 0);
        const Pages pages = f.AllPages();
        std::vector<size_t> sizes;
        Lines all;
        for (const Lines& page : pages) {
            sizes.push_back(page.size());
            for (const std::string& line : page)
                if (!line.empty())
                    all.push_back(line);
        }
        EXPECT_EQ(sizes, c.sizes) << c.name;
        // Every line once, in order.
        Lines expected;
        for (size_t start = 0; start < c.text.size();) {
            const size_t end = c.text.find("\r\n", start);
            expected.push_back(c.text.substr(start, end - start));
            start = end + 2;
            if (start < c.text.size() && c.text[start] == '\f')
                ++start;
        }
        EXPECT_EQ(all, expected) << c.name;
        for (UINT page = f.view.m_nPage; page > 1; --page) {
            ASSERT_TRUE(f.view.ReadPage(FALSE));
            EXPECT_EQ(f.Lines(), pages[page - 2]) << c.name << " page " << page - 1;
        }
    }
}

// A new limit drops the pages read with the old one: the reader starts over.
TEST(PageReaderTest, NewLimitStartsThePagesOver)
{
    PagingFixture f(NumberedLines(250));
    f.AllPages();
    ASSERT_EQ(f.view.m_nPage, 3u);
    EXPECT_FALSE(f.view.SetPaperFit(CCartaView::MAX_LINES, 0)); // no change, nothing dropped
    EXPECT_EQ(f.view.m_nPage, 3u);
    EXPECT_TRUE(f.view.SetPaperFit(70, 0));
    EXPECT_EQ(f.view.m_nPage, 0u);
    EXPECT_EQ(f.view.m_nPagePos, 0);
    EXPECT_TRUE(f.view.ReadPage(TRUE));
    EXPECT_TRUE(f.view.ReadPage(TRUE));
    EXPECT_EQ(f.view.m_lines[0].str(), "L71");
    ASSERT_TRUE(f.view.ReadPage(FALSE));
    EXPECT_EQ(f.view.m_nLines, 70);
    EXPECT_EQ(f.view.m_lines[69].str(), "L70");
}

TEST(PageReaderTest, FormFeedsMakePages)
{
    struct Case {
        const char* name;
        std::string text;
        Pages pages;
    } cases[] = {
        {"HundredLinesThenFormFeed", NumberedLines(100) + "\fNEXT\r\n",
         {[] { Lines l; for (int i = 1; i <= 100; ++i) l.push_back(std::string("L").append(std::to_string(i))); return l; }(),
          {"NEXT", ""}}},
        {"LeadingFormFeed", "\fA\r\n", {{"A", ""}}},
        {"TwoFormFeeds", "A\r\n\f\fB\r\n", {{"A"}, {"B", ""}}},
        {"ThreeFormFeeds", "A\r\n\f\f\fB\r\n", {{"A"}, {}, {"B", ""}}},
        {"SubEndsTheText", "A\r\n\fB\r\n\x1a\fC\r\n", {{"A"}, {"B", ""}}},
        // the last byte of the text alone still makes a page
        {"LastByteAlone", "ABC\r\n\fX", {{"ABC"}, {"X"}}},
    };
    for (const Case& c : cases) {
        PagingFixture f(c.text);
        EXPECT_EQ(f.AllPages(), c.pages) << c.name;
    }
}

TEST(PageReaderTest, EmptyTextHasNoPage)
{
    PagingFixture f("");
    EXPECT_FALSE(f.view.ReadPage(TRUE));
    EXPECT_EQ(f.view.m_nPage, 0u);
    EXPECT_EQ(f.view.m_nLines, 0);
}

TEST(PageReaderTest, SubReturnsFalseAndRestartReadsAgain)
{
    PagingFixture f("A\r\nB\x1a" "C\r\n");
    EXPECT_FALSE(f.view.ReadPage(TRUE));
    EXPECT_EQ(f.Lines(), (Lines{"A", "B"}));
    EXPECT_EQ(f.view.m_nPagePos, f.view.m_nTextLength);
    EXPECT_FALSE(f.view.ReadPage(TRUE));
    EXPECT_EQ(f.view.m_nPage, 1u);
    f.Restart();
    EXPECT_FALSE(f.view.ReadPage(TRUE));
    EXPECT_EQ(f.view.m_nPage, 1u);
    EXPECT_EQ(f.Lines(), (Lines{"A", "B"}));
}

// A window of 20000 bytes that ends inside a line: the page ends after its last
// whole line and the next page starts with that line, whole.
TEST(PageReaderTest, WindowCutKeepsLinesWhole)
{
    const std::string text = NumberedLines(100, 250); // 252 bytes a line
    PagingFixture f(text);
    const Pages pages = f.AllPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 79u); // 79 * 252 = 19908 bytes
    EXPECT_EQ(pages[1][0].substr(0, 4), "L80x");
    Lines all;
    for (const Lines& page : pages)
        all.insert(all.end(), page.begin(), page.end());
    ASSERT_EQ(all.size(), 101u); // 100 lines and the empty one at the end
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(all[static_cast<size_t>(i)].size(), 250u) << i;
}

TEST(PageReaderTest, WindowCutAfterBareCrKeepsOverstrike)
{
    // The window ends right after the CR of an overstruck line.
    std::string text = Repeat(std::string(248, 'a') + "\r\n", 79) + std::string(249, 'b') + "\r";
    ASSERT_EQ(text.size(), 20000u);
    text += "___\r\nEND\r\n";
    PagingFixture f(text);
    const Pages pages = f.AllPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), 79u);
    EXPECT_EQ(pages[1], (Lines{std::string(249, 'b') + SEP + "___" + std::string(246, ' '), "END", ""}));
}

TEST(PageReaderTest, LineLongerThanWindowIsStillCut)
{
    const std::string text = std::string(25000, 'Z') + "\r\nEND\r\n";
    PagingFixture f(text);
    const Pages pages = f.AllPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], Lines{std::string(20000, 'Z')});
    EXPECT_EQ(pages[1][0], std::string(5000, 'Z'));
    EXPECT_EQ(pages[1][1], "END");
    // and back
    ASSERT_TRUE(f.view.ReadPage(FALSE));
    EXPECT_EQ(f.Lines(), pages[0]);
}

// A line longer than the window with an overstrike layer: what the window
// cuts off is on the next page, so every character and every underscore
// is printed.
TEST(PageReaderTest, LongOverstruckLineLosesNothing)
{
    PagingFixture f(std::string(15000, 'A') + "\r" + std::string(15000, '_') + "\r\nEND\r\n");
    const Pages pages = f.AllPages();
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].size(), 1u);
    // 15000 A, a CR and 4999 underscores fill the window.
    EXPECT_EQ(pages[0][0], std::string(15000, 'A') + SEP + std::string(4999, '_') + std::string(10001, ' '));
    EXPECT_EQ(pages[1], (Lines{std::string(10001, '_'), "END", ""}));
}

// The largest text there is (2 GiB less one byte, sparse: no disk is used):
// its last pages are read forward and back, and the search back from its
// end, without an offset wrapping.
TEST(PageReaderTest, PagesAtTheEndOfTheLargestText)
{
    const LONG nLength = 0x7FFFFFFF;
    const std::string tail = "\fA\r\n\fB\r\n\f" + std::string(25000, 'C') + "\r\nEND\r\n";
    TempDir dir;
    const std::string path = dir.Write("grande.txt", "");
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, nLength), 0);
        const off_t at = nLength - static_cast<off_t>(tail.size());
        ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), at), static_cast<ssize_t>(tail.size()));
        ::close(fd);
    }
    const LONG nFirst = nLength - static_cast<LONG>(tail.size()) + 1; // the A after the first form feed

    CCartaView view;
    ASSERT_TRUE(OpenText(view, path));
    EXPECT_EQ(view.m_nTextLength, nLength - 1);
    view.m_nPage = 1000;
    view.m_nPagePos = nFirst;
    view.m_fileText.Seek(nFirst, CFile::begin);
    const auto lines = [&view] {
        Lines l;
        for (int i = 0; i < view.m_nLines; ++i)
            l.push_back(view.m_lines[i].str());
        return l;
    };
    const Pages expected = {{"A"}, {"B"}, {std::string(20000, 'C')}, {std::string(5000, 'C'), "END", ""}};
    Pages forward;
    for (BOOL more = TRUE; more;) {
        more = view.ReadPage(TRUE);
        forward.push_back(lines());
    }
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(view.m_nPagePos, nLength);
    for (UINT page = view.m_nPage; page > 1001; --page) {
        ASSERT_TRUE(view.ReadPage(FALSE));
        EXPECT_EQ(lines(), expected[page - 1002]);
    }

    // With nothing remembered: from the end of page B back to the byte
    // after the second form feed found, the start of page A.
    CCartaView fresh;
    ASSERT_TRUE(OpenText(fresh, path));
    fresh.m_nPage = 3;
    fresh.m_nPagePos = nFirst + 8; // just after the form feed that ends page B
    ASSERT_TRUE(fresh.ReadPage(FALSE));
    EXPECT_EQ(fresh.m_nPage, 2u);
    EXPECT_EQ(fresh.m_nPagePos, nFirst + 4);
    EXPECT_EQ(fresh.m_nLines, 1);
    EXPECT_EQ(fresh.m_lines[0].str(), "A");
}

TEST(PageReaderTest, LayerSeparatorIsRecorded)
{
    // A text byte 0xA5 is a character, not a separator.
    PagingFixture f("N\xA5O\r\nN\xA5O\r___\r\n\xA5\xA5\r\xA5\xA5\r\n");
    f.view.ReadPage(TRUE);
    ASSERT_EQ(f.view.m_nLines, 4);
    EXPECT_EQ(f.view.GetLayerSeparator(0), -1);
    EXPECT_EQ(f.view.m_lines[1].str(), "N\xA5O" + SEP + "___");
    EXPECT_EQ(f.view.GetLayerSeparator(1), 3);
    EXPECT_EQ(f.view.m_lines[2].str(), "  " + SEP + "\xA5\xA5"); // bold 0xA5 0xA5
    EXPECT_EQ(f.view.GetLayerSeparator(2), 2);
    EXPECT_EQ(f.view.GetLayerSeparator(3), -1);
    EXPECT_EQ(f.view.GetLayerSeparator(4), -1); // beyond the page
}

// Backward steps land exactly on the page before, however pages ended.
TEST(PageReaderTest, BackwardLandsOnThePageBefore)
{
    const std::string texts[] = {
        "P1\r\n\fP2\r\n\fP3\r\n\fP4\r\n",                // short pages at single form feeds
        NumberedLines(450),                              // pages at the 100-line limit
        NumberedLines(300, 250),                         // pages at the 20000-byte window
        "P1\r\n\f\fP2\r\n\f\fP3\r\n\f\fP4\r\n",          // pages beginning with an ignored form feed
        NumberedLines(120) + "\f" + NumberedLines(30) + "\f\f" + NumberedLines(150),
        NumberedLines(1300, 250),                        // far more text than the reader holds at once
        Repeat("P\r\n\f", 40000),                       // many short pages, likewise
    };
    for (const std::string& text : texts) {
        PagingFixture f(text);
        const Pages forward = f.AllPages();
        ASSERT_GE(forward.size(), 3u);
        const UINT last = f.view.m_nPage;
        for (UINT page = last; page > 1; --page) {
            ASSERT_TRUE(f.view.ReadPage(FALSE));
            EXPECT_EQ(f.view.m_nPage, page - 1);
            EXPECT_EQ(f.Lines(), forward[page - 2]) << "page " << page - 1;
        }
        // and forward again from there
        EXPECT_TRUE(f.view.ReadPage(TRUE));
        EXPECT_EQ(f.view.m_nPage, 2u);
        EXPECT_EQ(f.Lines(), forward[1]);
    }
}

TEST(PageReaderTest, BackwardWithoutRememberedStartSearchesFormFeeds)
{
    PagingFixture f("P1\r\n\fP2\r\n\fP3\r\n\fP4\r\n");
    f.view.m_fileText.Seek(10, CFile::begin); // page 3 begins after the second form feed
    f.view.m_nPagePos = 10;
    f.view.m_nPage = 2;
    ASSERT_TRUE(f.view.ReadPage(TRUE));
    EXPECT_EQ(f.Lines(), Lines{"P3"});
    // Page 2 was never read in this run: the search finds its start all the same.
    f.view.ReadPage(FALSE);
    EXPECT_EQ(f.view.m_nPage, 2u);
    EXPECT_EQ(f.Lines(), Lines{"P2"});
}

TEST(PageReaderTest, FreshStartReadsTheTextAnew)
{
    // The same file rewritten between two jobs, as a report is by its program.
    PagingFixture f("OLD\r\n\fP2\r\n");
    f.view.ReadPage(TRUE);
    EXPECT_EQ(f.Lines(), Lines{"OLD"});
    f.dir.Write("text.txt", "NEW\r\n\fP2\r\n");
    f.Restart();
    f.view.ReadPage(TRUE);
    EXPECT_EQ(f.Lines(), Lines{"NEW"});
}

TEST(PageReaderTest, FilePositionFollowsThePage)
{
    PagingFixture f("A\r\n\fB\r\n\fC\r\n");
    f.view.ReadPage(TRUE);
    EXPECT_EQ(f.view.m_nPagePos, 4);
    char next = 0;
    f.view.m_fileText.Read(&next, 1);
    EXPECT_EQ(next, 'B');
}

} // namespace
