#include <gtest/gtest.h>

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
    struct Case {
        std::string text;
        int columns;
    } cases[] = {
        {"AB\r\nABCDEF\r\n", 6},
        {"ABCDEF\r\nABCDEFGH", 6},                   // the unclosed last line is not measured
        {"ABCDEFGH", 0},
        {"ABC\r______\r\n", 6},                      // each layer counts as a line
        {"\fAB\fC\r\n", 3},                          // form feeds count no column
        {"ABC\r\nABCDEFGHIJ\x1a\r\n", 3},            // SUB stops the scan
        {"A\tB\xA5" "C\r\n", 5},
        {std::string(30000, '-') + "\r\n", 0},       // its end lies beyond the scan window
        {"AB\r\n" + std::string(29000, '\n') + std::string(2000, '#') + "\r\n", 2},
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
    // The scan stops at the last kept byte, so the CR that closes ABCD lies
    // in the trimmed tail and closes nothing.
    PagingFixture f("ABCD\r" + std::string(20, ' ') + "\r");
    EXPECT_EQ(f.view.m_nTextLength, 3);
    f.view.ScanLongestLine();
    EXPECT_EQ(f.view.m_nMaxColumns, 0);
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
