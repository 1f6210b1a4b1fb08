/*
 * Feeds random texts to the page reader and random command lines to the job option parser, and
 * checks rules that must hold whatever the input. The generators build the bytes. The first test
 * pages each text to its end through a PagingFixture, checking every page as it arrives, then
 * steps back and compares with the pages it kept. The second builds a command line, at times an
 * options file too, and checks the bounds of the fields a new view ends up with.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "PagingFixture.h"
#include "TestSupport.h"
#include "platform/system/CommandLine.h"

namespace {

// Bytes weighted towards those with a meaning to the reader.
std::string RandomText(std::mt19937& rng, size_t maxLength)
{
    static const char special[] = {'\r', '\n', '\f', '\x1a', '\0', '\xA5', '_', ' '};
    std::uniform_int_distribution<size_t> length(0, maxLength);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<int> any(0, 255);
    std::string text(length(rng), ' ');
    // Between 0 and 33. With 20, about 20 bytes in 100 are controls, 70 are capital letters and
    // the last 10 can have any value.
    const int specialShare = pick(rng) / 3; // texts differ in how dense the controls are
    for (char& c : text) {
        const int p = pick(rng);
        if (p < specialShare)
            c = special[static_cast<size_t>(pick(rng)) % sizeof special];
        else if (p < 90)
            c = static_cast<char>('A' + pick(rng) % 26);
        else
            c = static_cast<char>(any(rng));
    }
    return text;
}

// The same, as UTF-8: its letters, box drawing and symbols, each a sequence
// of two or three bytes, among the controls.
std::string RandomUtf8Text(std::mt19937& rng, size_t maxLength)
{
    // "" stands for a NUL.
    static const char* const pieces[] = {"\r", "\n", "\f", "\x1a", "", "_", " ", "A", "Z",
                                         "à", "é", "€", "┌", "─", "│", "☃", "\xEF\xBB\xBF"};
    std::uniform_int_distribution<size_t> length(0, maxLength);
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::string text;
    // The target length is drawn once. Pieces go in whole, so no sequence is cut, and the text may
    // pass the target by up to two bytes.
    for (size_t n = length(rng); text.size() < n;) {
        const char* piece = pieces[pick(rng)];
        text += *piece ? std::string(piece) : std::string(1, '\0');
    }
    return text;
}

// The assertions return from this function only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
// stop as well.
void CheckPage(const CCartaView& v)
{
    ASSERT_GE(v.m_nLines, 0);
    ASSERT_LE(v.m_nLines, v.m_nPageLines);
    // The array keeps its 100 entries on shorter sheets too; m_nLines tells how many belong to the
    // page.
    ASSERT_EQ(v.m_lines.GetSize(), 100);
    ASSERT_LE(v.m_nPagePos, v.m_nTextLength + 1);
    for (int i = 0; i < v.m_nLines; ++i) {
        const std::string& line = v.m_lines[i].str();
        for (char c : line)
            ASSERT_TRUE(c != '\r' && c != '\n' && c != '\x1a' && c != '\0');
        const int sep = v.GetLayerSeparator(i);
        if (sep >= 0) {
            // Both layers are padded to one width w, so the line has 2w + 1 bytes with the
            // separator at index w: "ABC", 0xA5, "___" has 7 bytes and the separator at 3.
            ASSERT_EQ(line.size() % 2, 1u);
            ASSERT_EQ(static_cast<size_t>(sep), line.size() / 2);
            ASSERT_EQ(static_cast<unsigned char>(line[static_cast<size_t>(sep)]), 0xA5);
        }
    }
}

TEST(RandomInputTest, PageReaderKeepsItsInvariants)
{
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> limit(1, CCartaView::MAX_LINES);
    for (int round = 0; round < 300; ++round) {
        // Every tenth round may outgrow the reader's 20000-byte window, so pages cut by it are met
        // too.
        const size_t nMax = round % 10 == 0 ? 70000 : 3000;
        const std::string text = round % 3 == 0 ? RandomUtf8Text(rng, nMax) : RandomText(rng, nMax);
        PagingFixture f(text);
        ASSERT_LE(f.view.m_nTextLength, static_cast<LONG>(text.size()));
        // Sheets of any height, and the text read as a print job reads it.
        f.view.SetPaperFit(round % 2 == 0 ? CCartaView::MAX_LINES : limit(rng), 0);
        f.view.m_bOemCharset = round % 4 == 1 ? TRUE : FALSE;
        f.view.ScanTextEncoding();

        std::vector<std::vector<std::string>> pages;
        std::vector<std::vector<int>> separators;
        f.Restart();
        BOOL more = TRUE;
        while (more) {
            const UINT before = f.view.m_nPage;
            more = f.view.ReadPage(TRUE);
            ASSERT_NO_FATAL_FAILURE(CheckPage(f.view));
            // An unchanged page number means no page was read, as with an empty text, so nothing
            // may be recorded.
            if (f.view.m_nPage == before)
                break;
            pages.push_back(f.Lines());
            // Also ends the loop should the reader stop advancing while still reporting more.
            ASSERT_LE(pages.size(), text.size() + 1) << "forward reading must reach the end";
        }
        // Nothing of the text beyond the last kept byte is ever on a page, and
        // the reader never claims more pages after the end.
        EXPECT_FALSE(f.view.ReadPage(TRUE));

        // Back and forth gives the same pages.
        for (UINT page = f.view.m_nPage; page > 1; --page) {
            ASSERT_TRUE(f.view.ReadPage(FALSE));
            ASSERT_NO_FATAL_FAILURE(CheckPage(f.view));
            // The reader now stands on page - 1, kept at index page - 2: stepping back from page 5
            // compares with pages[3].
            ASSERT_EQ(f.Lines(), pages[page - 2]) << "round " << round << " page " << page - 1;
        }
    }
}

TEST(RandomInputTest, OptionParserNeverOverruns)
{
    std::mt19937 rng(1216);
    std::uniform_int_distribution<int> pick(0, 99);
    TempDir dir;
    const std::string text = dir.Write("t.txt", "A\r\n");
    // The halves of a quoted name can land in order, apart or unclosed, and 99999999999 does not
    // fit 32 bits.
    const char* words[] = {"/p", "/px", "/pt", "\"", "\"Laser", "Jet\"", "L", "P", "?", "0", "1006", "courieroem",
                           "b", "i", "-7", "99999999999", "1000", "\t", text.c_str()};
    for (int round = 0; round < 500; ++round) {
        MessageLog log;
        std::string line = pick(rng) < 5 ? "" : "lumo";
        const int count = pick(rng) % 16;
        for (int k = 0; k < count; ++k) {
            line += std::string(static_cast<size_t>(1 + pick(rng) % 3), ' ');
            if (pick(rng) < 70) {
                line += words[static_cast<size_t>(pick(rng)) % (sizeof words / sizeof *words)];
            } else {
                std::string junk = RandomText(rng, 60);
                // The line is handed over as a C string, so a NUL would cut off all that follows
                // it.
                for (char& c : junk)
                    if (c == '\0')
                        c = 'x';
                line += junk;
            }
        }
        // The directory outlives the round, so a file written here is still there in later rounds
        // that write none.
        if (pick(rng) < 30) {
            std::string opt = RandomText(rng, 4000);
            dir.Write("t.txt$", opt);
        }
        AfxSetRawCommandLine(line.c_str());
        CCartaView view;
        view.ReadJobOptions();
        // At most 31 characters, leaving room for the terminator in 32.
        ASSERT_LT(std::char_traits<char>::length(view.m_szFaceName), 32u);
        ASSERT_LE(std::char_traits<char>::length(view.m_szOptionText), 512u);
        ASSERT_TRUE(view.m_nOrientation == 1 || view.m_nOrientation == 2);
        ASSERT_NE(view.m_nCopies, 0);
    }
}

} // namespace
