#include <gtest/gtest.h>

#include <random>
#include <string>

#include "paging/ColumnScan.h"

namespace {

LONGLONG Widest(const std::string& text, size_t nPiece, BOOL bUtf8)
{
    CColumnScan scan;
    const BYTE* p = reinterpret_cast<const BYTE*>(text.data());
    for (size_t at = 0; at < text.size(); at += nPiece)
        if (!scan.Feed(p + at, std::min(nPiece, text.size() - at)))
            break;
    return scan.GetWidestLine(bUtf8);
}

// The text fed in pieces of any size measures as it does whole: the masks
// of eight bytes and the bytes one by one agree, a byte order mark cut
// across pieces included.
TEST(ColumnScanTest, PiecesOfAnySizeMeasureAsTheWhole)
{
    const std::string pieces[] = {"A", "\xC3\xA8", "\xE2\x82\xAC", "\t", "\b", "\r", "\n", "\f", std::string("\0", 1),
                                  "\x01", "WWWWWWWWWWWWW", " ", "\x1a"};
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        std::string text = round % 3 == 0 ? "\xEF\xBB\xBF" : "";
        const int nPieces = 1 + static_cast<int>(random() % 200);
        for (int k = 0; k < nPieces; ++k) {
            const std::string& piece = pieces[random() % std::size(pieces)];
            // A SUB now and then only, so that most texts run to their end.
            if (piece != "\x1a" || random() % 8 == 0)
                text += piece;
        }
        for (const BOOL bUtf8 : {FALSE, TRUE}) {
            const LONGLONG nWhole = Widest(text, text.size() + 1, bUtf8);
            for (const size_t nPiece : {1, 2, 3, 5, 8, 13})
                EXPECT_EQ(Widest(text, nPiece, bUtf8), nWhole) << testing::PrintToString(text) << " in " << nPiece;
        }
    }
}

TEST(ColumnScanTest, Columns)
{
    struct Case {
        std::string text;
        LONGLONG bytes, chars;
    } cases[] = {
        {"\xEF\xBB\xBF" "AB\r\n", 5, 2},             // the byte order mark is no character
        {"A\xEF\xBB\xBF" "B\r\n", 5, 3},             // except at the start
        {"\xC3\xA8\t\xC3\xA8", 10, 9},               // TAB stops in each count
        {"ABCDEFGH\b\b\b\bXY\r\n", 8, 8},
        {std::string(100, 'x') + "\x1a" + std::string(200, 'y'), 100, 100},
        {std::string("A\0\x01\x7f", 4) + "B", 5, 5}, // other bytes below 0x20 are cells
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Widest(c.text, c.text.size() + 1, FALSE), c.bytes) << testing::PrintToString(c.text);
        EXPECT_EQ(Widest(c.text, c.text.size() + 1, TRUE), c.chars) << testing::PrintToString(c.text);
    }
}

} // namespace
