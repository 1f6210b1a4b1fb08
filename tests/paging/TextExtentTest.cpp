#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>

#include "PagingFixture.h"

namespace {

TEST(TextExtentTest, TailTrim)
{
    struct Case {
        std::string text;
        LONG length;
    } cases[] = {
        {"ABC", 2},
        {"ABC\r\n", 4},
        {"ABC\r\n\f", 4},
        {"ABC\r\n\x1a", 4},
        {"ABC\r\n   ", 4},
        {"ABC\f  \r", 2},
        {"ABC\f\f", 3},
        {std::string("ABC\0\0", 5), 2},
        {"A", 0},
        {"", 0},
        {std::string(400, ' '), 100},
        {"\f", 0},
    };
    for (const Case& c : cases) {
        PagingFixture f(c.text);
        EXPECT_EQ(f.view.m_nTextLength, c.length) << c.text.size() << " bytes";
    }
}

TEST(TextExtentTest, LongestLineScan)
{
    // The widest line as it prints, wherever it lies in the text.
    struct Case {
        std::string text;
        int columns;
    } cases[] = {
        {"AB\r\nABCDEF\r\n", 6},
        {"ABCDEF\r\nABCDEFGH", 8},                  // the last line prints without its line end
        {"ABCDEFGH", 8},
        {"ABC\r______\r\n", 6},                     // every layer
        {"ABCDEF\rX\r\n", 6},
        {"\fAB\fC\r\n", 2},                         // a form feed ends the line
        {"ABC\r\nABCDEFGHIJ\x1aXXXXXXXXXXXX\r\n", 10}, // nothing after a SUB
        {"A\tB\xA5" "C\r\n", 11},                   // TAB to column 8
        {"AB\tCD\tEF\r\n", 18},
        {"AB\t\r\n", 8},
        {std::string("AB\0\0\tX\r\n", 8), 9},       // NULs take their cells
        {"N\bNA\bAM\bME\bE\r\n", 4},                // backspaces step back
        {"\b\bAB\r\n", 2},
        {"ABCDEF\b\b\b\b\b\b___\r\n", 6},
        {"1234567\t\b\bX\r\n", 8},
        {std::string(30000, '-') + "\r\n", 30000},
        {"AB\r\n" + std::string(29000, '\n') + std::string(2000, '#') + "\r\n", 2000},
        {Repeat(std::string(80, '=') + "\r\n", 2000) + std::string(132, '*') + "\r\n" + Repeat("x\r\n", 9), 132},
        {"", 0},
    };
    for (const Case& c : cases) {
        PagingFixture f(c.text);
        f.view.ScanLongestLine();
        EXPECT_EQ(f.view.m_nMaxColumns, c.columns) << c.text.substr(0, 20);
    }
}

TEST(TextExtentTest, ScanOnlyRaises)
{
    PagingFixture f("ABC\r\n");
    f.view.m_nMaxColumns = 10;
    f.view.ScanLongestLine();
    EXPECT_EQ(f.view.m_nMaxColumns, 10);
}

TEST(TextExtentTest, ScanStopsAtTextEnd)
{
    // The blanks and CRs of the trimmed tail print nothing and widen nothing.
    PagingFixture f("ABCD\r" + std::string(20, ' ') + "\r");
    EXPECT_EQ(f.view.m_nTextLength, 3);
    f.view.ScanLongestLine();
    EXPECT_EQ(f.view.m_nMaxColumns, 4);
}

// The lines the reader stores, each as wide as its cells: no line of any
// page is wider than the scan says, and without layers lost between two
// CRs the widest is exactly as wide.
TEST(TextExtentTest, ScanFitsEveryLineTheReaderPrints)
{
    const std::string pieces[] = {"A", "BC", "_", " ", "\t", "\b", "\b\b", "\r\n", "\n", "\f", std::string("\0", 1),
                                  "\xC3\xA8", "\xE2\x82\xAC", "WWWWWWWWWWWWWWWWWWWW", "\r"};
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        // Half the texts have bare CRs, whose layers between two CRs are lost.
        const bool bBareCr = round % 2 == 1;
        std::string text;
        const int nPieces = 1 + static_cast<int>(random() % 400);
        for (int k = 0; k < nPieces; ++k) {
            const size_t i = random() % std::size(pieces);
            if (pieces[i] != "\r" || bBareCr)
                text += pieces[i];
        }
        PagingFixture f(text);
        // As a job opens its text: the scan finds how it reads.
        f.view.DeferTextEncoding();
        f.view.ScanLongestLine();
        int nWidest = 0;
        f.Restart();
        for (BOOL bMore = TRUE; bMore;) {
            const UINT nBefore = f.view.m_nPage;
            bMore = f.view.ReadPage(TRUE);
            if (f.view.m_nPage == nBefore)
                break;
            for (int i = 0; i < f.view.m_nLines; ++i) {
                const int nSep = f.view.GetLayerSeparator(i);
                nWidest = std::max(nWidest, nSep >= 0 ? nSep : f.view.m_lines[i].GetLength());
            }
        }
        if (bBareCr)
            EXPECT_GE(f.view.m_nMaxColumns, nWidest) << testing::PrintToString(text);
        else
            EXPECT_EQ(f.view.m_nMaxColumns, nWidest) << testing::PrintToString(text);
    }
}

TEST(TextExtentTest, HugeTextIsRefusedBeforeAnyRead)
{
    MessageLog log;
    TempDir dir;
    const std::string path = dir.Path() + "/huge.txt";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // A sparse file of 2 GiB: no disk space is used.
        ASSERT_EQ(std::fseek(file, 0x80000000L - 1, SEEK_SET), 0);
        std::fputc('A', file);
        std::fclose(file);
    }
    CCartaView view;
    view.m_strTextPath = path.c_str();
    ASSERT_TRUE(view.m_fileText.Open(path.c_str(), CFile::modeRead));
    EXPECT_FALSE(view.TrimTextTail());
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0], "file troppo grande (2 GB o più): " + path);
    view.m_fileText.Seek(0, CFile::begin);
    EXPECT_FALSE(view.ReadPage(TRUE));
    EXPECT_EQ(view.m_nPage, 0u);
    view.ScanLongestLine();
    EXPECT_EQ(view.m_nMaxColumns, 0);
}

} // namespace
