// Reaching a page directly (from its remembered start) reads exactly what
// stepping to it page by page reads: lines, layers, position, whether more
// follows, and the job's notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PagingFixture.h"

using namespace std::string_literals;

namespace {

// Everything a page read leaves that the painter and the next read use.
struct Held {
    UINT nPage;
    LONG nPos;
    BOOL bMore;
    std::vector<std::string> lines;
    std::vector<int> seps;
    std::string notes;
    bool operator==(const Held&) const = default;
};

Held Snapshot(const CCartaView& v, BOOL bMore)
{
    Held h{v.m_nPage, v.m_nPagePos, bMore, {}, {}, v.JobNotesText().str()};
    for (int i = 0; i < v.m_nLines; ++i) {
        h.lines.push_back(v.m_lines[i].str());
        h.seps.push_back(v.GetLayerSeparator(i));
    }
    return h;
}

// The reader brought to a page one page at a time.
BOOL StepTo(CCartaView& v, UINT nPage)
{
    BOOL bMore = TRUE;
    if (nPage < v.m_nPage) {
        while (v.m_nPage != nPage)
            v.ReadPage(FALSE);
    } else {
        while (bMore && nPage > v.m_nPage)
            bMore = v.ReadPage(TRUE);
    }
    return bMore;
}

// A report of every shape: form feeds (single, doubled, at the start),
// overstruck bold and underline, NULs, UTF-8 with characters the code page
// lacks, lines wider than the sheet (and lines that only seem so), pages cut by the line limit and by the
// reader's window, and a SUB that ends the text before its last bytes.
std::string MixedReport()
{
    std::string text = "\xEF\xBB\xBF\fTITOLO\rTITOLO\r\n__________\rSOTTOLINEA\r\n";
    text += "A\0B\0C\r\n"s + "città → €\r\n" + std::string(130, 'W') + "\r\n\f\f";
    // As wide as the sheet in bytes only, or through their overstrike layer.
    text += "N" + std::string(100, '\0') + "\r\nB" + std::string(100, ' ') + "\r\nAB\r" + std::string(90, '_') +
            "\r\n" + std::string(90, 'S') + "\rS\r\n" + std::string(90, ' ') + "X\r\r\n";
    text += NumberedLines(230);
    text += "\f" + NumberedLines(30, 900) + "\f";
    text += NumberedLines(12, 30000);
    text += "\fP\r\n\f\fQ\rQ\r\n" + NumberedLines(75, 60) + "FINE\r\n\x1A" + NumberedLines(50);
    return text;
}

class PageSeekTest : public ::testing::TestWithParam<int> {
protected:
    // Two readers of the same text on a sheet of GetParam() lines: the
    // reference steps, the other goes to each page directly.
    void Open(const std::string& text)
    {
        stepped = std::make_unique<PagingFixture>(text);
        direct = std::make_unique<PagingFixture>(text);
        for (PagingFixture* f : {stepped.get(), direct.get()}) {
            f->view.ScanTextEncoding();
            f->view.SetPaperFit(GetParam(), 80);
        }
    }

    void ExpectSame(const std::vector<UINT>& order)
    {
        for (UINT nPage : order) {
            const BOOL bStepped = StepTo(stepped->view, nPage);
            const BOOL bDirect = direct->view.GoToPage(nPage);
            ASSERT_EQ(Snapshot(direct->view, bDirect), Snapshot(stepped->view, bStepped)) << "page " << nPage;
        }
    }

    // Pages the text has, counted by stepping a third reader to its end.
    UINT CountPages(const std::string& text)
    {
        PagingFixture f(text);
        f.view.ScanTextEncoding();
        f.view.SetPaperFit(GetParam(), 80);
        return static_cast<UINT>(f.AllPages().size());
    }

    std::unique_ptr<PagingFixture> stepped;
    std::unique_ptr<PagingFixture> direct;
};

TEST_P(PageSeekTest, EveryOrderReadsWhatSteppingReads)
{
    const std::string text = MixedReport();
    const UINT nLast = CountPages(text);
    ASSERT_GE(nLast, 8u);
    Open(text);
    // Far forward first (nothing known), End past the last page, Home,
    // back to the end through remembered starts, then any order.
    std::vector<UINT> order = {3, nLast + 5, nLast, 1, nLast, nLast - 1, 2, nLast - 2, 1, 1, 5};
    std::vector<UINT> shuffled;
    for (UINT n = 1; n <= nLast + 2; ++n)
        shuffled.push_back(n);
    std::mt19937 rng(18);
    for (int round = 0; round < 3; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        order.insert(order.end(), shuffled.begin(), shuffled.end());
    }
    ExpectSame(order);
    EXPECT_EQ(direct->view.m_nPage, stepped->view.m_nPage);
}

// Each page reached at once from a reader that starts afresh: the pages
// before it are passed over, their starts and notes found without their
// lines. Then every page again, last to first, from the starts so found.
// The report as UTF-8, and with a byte that UTF-8 lacks (after its SUB) as
// Windows-1252, read byte by byte.
TEST_P(PageSeekTest, PagesPassedOverStartWhereSteppingStartsThem)
{
    for (const std::string& text : {MixedReport(), MixedReport() + "\xFF"}) {
        const UINT nLast = CountPages(text);
        Open(text);
        for (UINT nPage = 1; nPage <= nLast + 1; ++nPage) {
            for (PagingFixture* f : {stepped.get(), direct.get()}) {
                f->Restart();
                f->view.ResetJobNotes();
            }
            const BOOL bStepped = StepTo(stepped->view, nPage);
            const BOOL bDirect = direct->view.GoToPage(nPage);
            ASSERT_EQ(Snapshot(direct->view, bDirect), Snapshot(stepped->view, bStepped)) << "page " << nPage;
        }
        for (UINT nPage = nLast; nPage >= 1; --nPage) {
            const BOOL bStepped = StepTo(stepped->view, nPage);
            const BOOL bDirect = direct->view.GoToPage(nPage);
            ASSERT_EQ(Snapshot(direct->view, bDirect), Snapshot(stepped->view, bStepped)) << "page " << nPage;
        }
    }
}

// Random texts among the controls, UTF-8 or not.
TEST_P(PageSeekTest, RandomTextsReadAlikeInAnyOrder)
{
    std::mt19937 rng(GetParam());
    const char pieces[][4] = {"\r", "\n", "\n", "\f", "\x1a", "_", " ", "A", "Z", "à", "€", "\xA5"};
    for (int round = 0; round < 6; ++round) {
        std::string text;
        const size_t nLength = 2000 + rng() % 60000;
        while (text.size() < nLength) {
            const unsigned k = rng() % 40;
            text += k < std::size(pieces) ? std::string(pieces[k]) : k == 39 ? std::string(1, '\0') : "X";
            if (round % 2 == 0 && text.back() == '\x1a')
                text.back() = '\f'; // half the texts run to their end
        }
        const UINT nLast = CountPages(text);
        Open(text);
        std::vector<UINT> order;
        for (int k = 0; k < 40; ++k)
            order.push_back(1 + static_cast<UINT>(rng() % (nLast + 3)));
        order.push_back(nLast);
        order.push_back(1);
        ExpectSame(order);
    }
}

INSTANTIATE_TEST_SUITE_P(SheetLines, PageSeekTest, ::testing::Values(7, 41, 100));

// A text rewritten between two jobs is paged afresh: the starts remembered
// from the first job are not used by the second.
TEST(PageSeekRewriteTest, NewJobForgetsTheStartsOfTheOldText)
{
    PagingFixture f(NumberedLines(450));
    const size_t nOld = f.AllPages().size();
    ASSERT_EQ(nOld, 5u);
    ASSERT_TRUE(f.view.GoToPage(2));
    const std::string text = "A\r\n\fB\r\n\fC\r\n\fD\r\n\fE\r\n\fF\r\n";
    f.view.m_fileText.Close();
    f.dir.Write("text.txt", text);
    ASSERT_TRUE(OpenText(f.view, f.path));
    f.Restart();
    f.view.GoToPage(4);
    EXPECT_EQ(f.Lines(), std::vector<std::string>{"D"});
    f.view.GoToPage(2);
    EXPECT_EQ(f.Lines(), std::vector<std::string>{"B"});
    f.view.GoToPage(5);
    EXPECT_EQ(f.Lines(), std::vector<std::string>{"E"});
}

} // namespace
