// A UTF-8 text is read as its characters in the face's code page, one cell
// each; any other text byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PagingFixture.h"

namespace {

using Lines = std::vector<std::string>;

const std::string SEP = "\xA5";

struct EncodingCase {
    const char* name;
    std::string text;
    BOOL bOem;
    BOOL bUtf8;
    Lines lines;
    std::string strNote; // what the job says at its end
};

void PrintTo(const EncodingCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(TextEncodingTest, FirstPageLines)
{
    const EncodingCase& c = GetParam();
    PagingFixture f(c.text);
    f.view.m_bOemCharset = c.bOem;
    f.view.ScanTextEncoding();
    EXPECT_EQ(f.view.m_bUtf8Text, c.bUtf8);
    f.Restart();
    f.view.ReadPage(TRUE);
    EXPECT_EQ(f.Lines(), c.lines);
    testing::internal::CaptureStderr();
    f.view.ShowJobNotes();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.strNote);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextEncodingTest,
    ::testing::Values(
        EncodingCase{"ItalianAccentsAndEuro", "Citt\xC3\xA0 \xE2\x82\xAC 12\r\nperch\xC3\xA9\r\n", FALSE, TRUE,
                     {"Citt\xE0 \x80 12", "perch\xE9", ""}, ""},
        EncodingCase{"Windows1252Unchanged", "Citt\xE0 \x80 12\r\n", FALSE, FALSE, {"Citt\xE0 \x80 12", ""}, ""},
        EncodingCase{"BoxDrawingOem", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\r\n\xE2\x94\x82" "A\xE2\x94\x82\r\n", TRUE,
                     TRUE, {"\xDA\xC4\xBF", "\xB3" "A\xB3", ""}, ""},
        EncodingCase{"BoxDrawingWithoutOemFace", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xC3\xA0\r\n", FALSE, TRUE,
                     {"??? \xE0", ""},
                     "Lumo: caratteri non previsti dalla code page 1252 del font: 3 caratteri stampati come ?\n"},
        EncodingCase{"OneUnmapped", "\xE2\x86\x92 ok\r\n", FALSE, TRUE, {"? ok", ""},
                     "Lumo: caratteri non previsti dalla code page 1252 del font: 1 carattere stampato come ?\n"},
        EncodingCase{"ByteOrderMarkTakesNoCell", "\xEF\xBB\xBF" "ABC\r\n", FALSE, TRUE, {"ABC", ""}, ""},
        EncodingCase{"InvalidSequenceMeansBytes", "Citt\xC3\xA0 \xFF\r\n", FALSE, FALSE, {"Citt\xC3\xA0 \xFF", ""},
                     ""},
        EncodingCase{"OverstrikeKeepsColumns", "\xC3\xA0\xC3\xA8" "C\r__\r\n", FALSE, TRUE,
                     {"\xE0\xE8" "C" + SEP + "__ ", ""}, ""},
        EncodingCase{"BoldByDoubleStrike", "\xC3\xA0\r\xC3\xA0\r\n", FALSE, TRUE, {" " + SEP + "\xE0", ""}, ""},
        EncodingCase{"NulInUtf8", std::string("\xC3\xA0\0B\r\n", 6), FALSE, TRUE, {"\xE0 B", ""}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A UTF-8 line longer than the reader's window: the window ends before a
// character it would cut, and the next page begins with that character.
TEST(TextEncodingTest, WindowNeverCutsACharacter)
{
    std::string text = "A" + Repeat("\xC3\xA0", 15000) + "\r\nEND\r\n";
    PagingFixture f(text);
    f.view.ScanTextEncoding();
    ASSERT_TRUE(f.view.m_bUtf8Text);
    const auto pages = f.AllPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], Lines{"A" + std::string(9999, '\xE0')});
    EXPECT_EQ(pages[1], (Lines{std::string(5001, '\xE0'), "END", ""}));
    // and back
    ASSERT_TRUE(f.view.ReadPage(FALSE));
    EXPECT_EQ(f.Lines(), pages[0]);
}

TEST(TextEncodingTest, LongestLineCountsCharacters)
{
    PagingFixture f("\xEF\xBB\xBF" "Citt\xC3\xA0\r\n\xE2\x82\xAC\xE2\x82\xAC\r\n");
    f.view.ScanTextEncoding();
    f.view.ScanLongestLine();
    EXPECT_EQ(f.view.m_nMaxColumns, 5);

    PagingFixture bytes("Citt\xE0\xE0\r\n");
    bytes.view.ScanTextEncoding();
    bytes.view.ScanLongestLine();
    EXPECT_EQ(bytes.view.m_nMaxColumns, 6);

    // TAB stops and backspaces count characters too; the scan checks a text
    // whose encoding is not known yet on its way.
    struct Case {
        std::string text;
        int columns;
        BOOL bUtf8;
    } cases[] = {
        {"\xC3\xA8\tX\r\n\xE2\x82\xAC\xE2\x82\xAC\r\n", 9, TRUE},
        {"\xEF\xBB\xBF\tX\r\n", 9, TRUE},
        {"\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\b\b\b___\t|\r\n", 9, TRUE},
        {"\xE0\xE0\xE0\xE0\xE0\xE0\xE0\tX\r\n", 9, FALSE},
        {"\xC3\xA8\xC3\xA8\xC3\xA8\xC3\xA8\r\n\xFF\r\n", 8, FALSE},
    };
    for (const Case& c : cases) {
        PagingFixture f(c.text);
        f.view.DeferTextEncoding();
        f.view.ScanLongestLine();
        EXPECT_EQ(f.view.m_nMaxColumns, c.columns) << c.text;
        EXPECT_EQ(f.view.m_bUtf8Text, c.bUtf8) << c.text;
    }
}

// A job leaves the check until a byte of 128 or more is about to be read:
// every page, and the notes, come out as if the text had been checked
// when it opened, whether the pages are stepped through or passed over.
class DeferredEncodingTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DeferredEncodingTest, PagesReadAsWithTheCheckFirst)
{
    std::string text;
    for (int n = 1; n <= 12; ++n)
        text += NumberedLines(3) + "\f";
    text += GetParam() + "\r\n\f" + NumberedLines(3) + "\fFINE " + GetParam() + "\r\n";

    PagingFixture eager(text);
    eager.view.SetPaperFit(CCartaView::MAX_LINES, 20);
    eager.view.ScanTextEncoding();
    const auto pages = eager.AllPages();
    ASSERT_EQ(pages.size(), 15u);

    PagingFixture stepped(text);
    stepped.view.SetPaperFit(CCartaView::MAX_LINES, 20);
    stepped.view.DeferTextEncoding();
    EXPECT_EQ(stepped.AllPages(), pages);
    EXPECT_EQ(stepped.view.m_bUtf8Text, eager.view.m_bUtf8Text);
    EXPECT_EQ(stepped.view.JobNotesText().str(), eager.view.JobNotesText().str());

    PagingFixture jumped(text);
    jumped.view.SetPaperFit(CCartaView::MAX_LINES, 20);
    jumped.view.DeferTextEncoding();
    EXPECT_FALSE(jumped.view.GoToPage(15));
    EXPECT_EQ(jumped.Lines(), pages.back());
    EXPECT_EQ(jumped.view.JobNotesText().str(), eager.view.JobNotesText().str());
}

INSTANTIATE_TEST_SUITE_P(Texts, DeferredEncodingTest,
                         ::testing::Values("citt\xC3\xA0 \xE2\x86\x92 " + std::string(30, 'W'), // UTF-8
                                           "citt\xE0 \x80",                                       // Windows-1252
                                           std::string("plain ascii \0 only", 18)),
                         [](const auto& info) { return std::string(info.index == 0 ? "Utf8" : info.index == 1 ? "Windows1252" : "Ascii"); });

} // namespace
