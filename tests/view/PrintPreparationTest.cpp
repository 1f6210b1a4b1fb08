// The view's preparation of a job and of each page: the one-page test, the
// printer chosen with or without the dialog, the device mode carrying the
// job's orientation and copies, and the failures that end the run.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "dib/BmpWriter.h"
#include "platform/drawing/CDC.h"
#include "platform/framework/CPrintInfo.h"
#include "platform/system/CommandLine.h"
#include "platform/system/QuitRequest.h"
#include "platform/system/RunStatus.h"
#include "view/CartaView.h"
#include "RecordingDC.h"

namespace {

DEVMODEA DevModeOf(const CPrintInfo& info)
{
    DEVMODEA dm{};
    if (const auto* p = static_cast<const DEVMODEA*>(GlobalLock(info.m_pPD->m_pd.hDevMode))) {
        dm = *p;
        GlobalUnlock(info.m_pPD->m_pd.hDevMode);
    }
    return dm;
}

class PrintPreparationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The unit tests' private home has no CUPS server: the current
        // printer is "Lumo PDF".
        AfxClearRunStatus();
    }
    void TearDown() override { AfxClearRunStatus(); }

    // A view whose command line is lumo, then these words.
    void Parse(const std::string& strWords)
    {
        AfxSetRawCommandLine(("lumo " + strWords).c_str());
        view.ReadJobOptions();
    }

    MessageLog messages;
    TempDir dir;
    CCartaView view;
};

TEST_F(PrintPreparationTest, OnePageOrMoreDecidesTheMaximumPage)
{
    struct Case {
        std::string text;
        UINT nMaxPage;
    };
    const Case cases[] = {{"ONE\r\n", 1}, {"ONE\r\n\f", 1}, {"ONE\r\n\fTWO\r\n", 0xFFFF}};
    for (const Case& c : cases) {
        CCartaView v;
        AfxSetRawCommandLine(("lumo /p " + dir.Write("t.txt", c.text)).c_str());
        CPrintInfo info;
        info.m_bDirect = TRUE;
        ASSERT_TRUE(v.OnPreparePrinting(&info));
        EXPECT_EQ(info.GetMaxPage(), c.nMaxPage);
        EXPECT_EQ(v.m_nToPage, c.nMaxPage);
        // A batch job covers the whole text, and the reader starts afresh.
        EXPECT_EQ(info.GetFromPage(), 1u);
        EXPECT_EQ(info.GetToPage(), c.nMaxPage);
        EXPECT_EQ(v.m_nPage, 0u);
        EXPECT_EQ(v.m_nPagePos, 0);
        EXPECT_EQ(info.m_strPageDesc, "Page %u\nPages %u-%u\n");
    }
}

TEST_F(PrintPreparationTest, BatchJobTakesTheCurrentPrinterWithTheJobsSettings)
{
    Parse("/p " + dir.Write("t.txt", "A\r\n") + " 3 L");
    CPrintInfo info;
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    EXPECT_NE(info.m_pPD->m_pd.hDC, nullptr);
    EXPECT_EQ(info.m_pPD->GetDeviceName(), "Lumo PDF");
    const DEVMODEA dm = DevModeOf(info);
    EXPECT_EQ(dm.dmOrientation, 2);
    EXPECT_EQ(dm.dmCopies, 3);
    // The context was made with that device mode: landscape.
    EXPECT_GT(GetDeviceCaps(info.m_pPD->m_pd.hDC, HORZSIZE), GetDeviceCaps(info.m_pPD->m_pd.hDC, VERTSIZE));
    EXPECT_TRUE(messages.Boxes().empty());
}

TEST_F(PrintPreparationTest, EveryPageWritesTheJobIntoTheDeviceModeAndKeepsContinuation)
{
    Parse("/p " + dir.Write("t.txt", "A\r\n") + " 2 L");
    CPrintInfo info;
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    // Someone changed the device mode in between (a dialog, a driver).
    if (auto* p = static_cast<DEVMODEA*>(GlobalLock(info.m_pPD->m_pd.hDevMode))) {
        p->dmOrientation = 1;
        p->dmCopies = 9;
        GlobalUnlock(info.m_pPD->m_pd.hDevMode);
    }
    CDC dc;
    dc.Attach(AfxCreateRecordingDC(300, 210, 297));
    for (BOOL bContinue : {TRUE, FALSE}) {
        info.m_nCurPage = 2;
        info.m_bContinuePrinting = bContinue;
        view.OnPrepareDC(&dc, &info);
        // The framework would stop an open-ended job here; the painter decides.
        EXPECT_EQ(info.m_bContinuePrinting, bContinue);
        EXPECT_EQ(DevModeOf(info).dmOrientation, 2);
        EXPECT_EQ(DevModeOf(info).dmCopies, 2);
    }
}

TEST_F(PrintPreparationTest, InteractivePrintingAsksTheDialog)
{
    // Printing from the menu without batch mode: the dialog decides, and
    // where no one can answer it the job is abandoned.
    Parse(dir.Write("t.txt", "A\r\n\fB\r\n"));
    CPrintInfo info;
    EXPECT_FALSE(view.OnPreparePrinting(&info));
    EXPECT_EQ(info.m_pPD->m_pd.hDC, nullptr);
    EXPECT_EQ(info.GetFromPage(), 1u);
    EXPECT_EQ(info.GetToPage(), 0xFFFFu);
    EXPECT_TRUE(messages.Boxes().empty());
}

TEST_F(PrintPreparationTest, PreviewNeedsNoDialog)
{
    Parse(dir.Write("t.txt", "A\r\n"));
    CPrintInfo info;
    info.m_bPreview = TRUE;
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    EXPECT_NE(info.m_pPD->m_pd.hDC, nullptr);
}

TEST_F(PrintPreparationTest, TextThatCannotBeOpenedIsReportedAndEndsTheRun)
{
    const std::string path = dir.Write("t.txt", "A\r\n");
    Parse("/p " + path);
    std::remove(path.c_str());
    CPrintInfo info;
    EXPECT_FALSE(view.OnPreparePrinting(&info));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"apertura file fallita: " + path + ": " + std::strerror(ENOENT)});
    int nCode = 0;
    EXPECT_TRUE(AfxQuitPending(&nCode));
    EXPECT_NE(nCode, 0);
    // The text is not tried again.
    CPrintInfo again;
    EXPECT_FALSE(view.OnPreparePrinting(&again));
    EXPECT_EQ(messages.Boxes().size(), 1u);
}

TEST_F(PrintPreparationTest, LaterJobsTrimAgainScanOnceAndReadTheBitmapAgain)
{
    const std::string bitmap = dir.Write("f.bmp", bmp::Make(bmp::Fields{}).bytes);
    Parse("/p " + dir.Write("t.txt", "ABCDEF\r\nAB\r\n") + " 1 P couriernew n n ? " + bitmap);
    CPrintInfo first;
    ASSERT_TRUE(view.OnPreparePrinting(&first));
    EXPECT_EQ(view.m_nMaxColumns, 6);
    EXPECT_FALSE(view.m_dib.IsEmpty());
    view.m_nMaxColumns = 40; // a later scan would find 6 again
    view.m_dib.Clear();
    CPrintInfo second;
    ASSERT_TRUE(view.OnPreparePrinting(&second));
    EXPECT_EQ(view.m_nMaxColumns, 40);
    EXPECT_FALSE(view.m_dib.IsEmpty());
}

// A job is never prepared without the form it names: a form that cannot be
// read, on the first job or a later one, is said once and ends the run.
TEST_F(PrintPreparationTest, FormThatCannotBeUsedEndsTheRunBeforeAnyPage)
{
    const std::string text = dir.Write("t.txt", "A\r\n");
    const std::string bitmap = dir.Write("f.bmp", "This is no bitmap, just words.");
    Parse("/p " + text + " 1 P couriernew n n 10 " + bitmap);
    CPrintInfo info;
    EXPECT_FALSE(view.OnPreparePrinting(&info));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Invalid bitmap file: " + bitmap +
                                                         ": non è un file BMP (non comincia con \"BM\")"});
    EXPECT_TRUE(view.m_dib.IsEmpty());
    EXPECT_EQ(info.m_pPD->m_pd.hDC, nullptr);
    int nCode = 0;
    EXPECT_TRUE(AfxQuitPending(&nCode));
    EXPECT_NE(nCode, 0);
}

TEST_F(PrintPreparationTest, FormGoneBeforeALaterJobEndsTheRun)
{
    const std::string bitmap = dir.Write("f.bmp", bmp::Make(bmp::Fields{}).bytes);
    Parse("/p " + dir.Write("t.txt", "A\r\n") + " 1 P couriernew n n 10 " + bitmap);
    CPrintInfo first;
    ASSERT_TRUE(view.OnPreparePrinting(&first));
    ASSERT_FALSE(view.m_dib.IsEmpty());
    std::remove(bitmap.c_str());
    CPrintInfo second;
    EXPECT_FALSE(view.OnPreparePrinting(&second));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"errore apertura: " + bitmap + ": " + std::strerror(ENOENT)});
    // Nothing of the form read before is left to be drawn.
    EXPECT_TRUE(view.m_dib.IsEmpty());
    EXPECT_TRUE(AfxQuitPending());
}

// The screen view: the A4 sheet with the bitmap and page 1, in one font.
class ScreenViewTest : public PrintPreparationTest {
protected:
    std::vector<RecordedCall> Draw()
    {
        CDC dc;
        dc.Attach(AfxCreateRecordingDC(96, 300, 200));
        view.OnPrepareDC(&dc, nullptr);
        view.OnDraw(&dc);
        return AfxGetRecordedCalls(dc.m_hDC);
    }
};

TEST_F(ScreenViewTest, InitialUpdateReadsTheOptionsAndSizesAnA4Sheet)
{
    AfxSetRawCommandLine(("lumo " + dir.Write("t.txt", "A\r\n") + " 2 L").c_str());
    view.OnInitialUpdate();
    EXPECT_EQ(view.m_nCopies, 2);
    EXPECT_EQ(view.m_nMapMode, MM_HIMETRIC);
    EXPECT_EQ(view.m_totalLog, CSize(21000, 29700));
    EXPECT_EQ(view.m_lineLog, CSize(210, 297));
    EXPECT_FALSE(view.m_bWinNT);
    EXPECT_EQ(view.m_osvi.dwOSVersionInfoSize, sizeof(OSVERSIONINFOA));
}

TEST_F(ScreenViewTest, ShowsPageOneInOneFontAtTheRequestedCellWidth)
{
    Parse(dir.Write("t.txt", "A\rAB\r\nC_ X\r\n\fPAGE2\r\n") + " 1 P couriernew b n 10");
    CPrintInfo info;
    info.m_bPreview = TRUE;
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    // The reader stands anywhere: the screen always shows page 1.
    view.ReadPage(TRUE);
    view.ReadPage(TRUE);
    std::vector<std::string> drawn;
    std::vector<LONG> weights;
    for (const RecordedCall& call : Draw()) {
        if (call.op == RecordedCall::textOut) {
            drawn.push_back(call.strText + "@" + std::to_string(call.pt.x) + "," + std::to_string(call.pt.y));
            weights.push_back(call.font.lfWeight);
        }
    }
    // The overstrike layer in the normal font, from its own column 0; an
    // underscore as an ordinary character.
    EXPECT_EQ(drawn, (std::vector<std::string>{"B@144,0", "A@0,0", "C@0,-240", "_@144,-240", "X@432,-240"}));
    for (LONG weight : weights)
        EXPECT_EQ(weight, 700);
}

TEST_F(ScreenViewTest, BatchModeDrawsNothing)
{
    Parse("/p " + dir.Write("t.txt", "A\r\n"));
    CPrintInfo info;
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    EXPECT_TRUE(Draw().empty());
}

TEST_F(ScreenViewTest, BeforeAnyJobOnlyTheSheetIsDrawn)
{
    Parse(dir.Write("t.txt", "A\r\n"));
    for (const RecordedCall& call : Draw())
        EXPECT_NE(call.op, RecordedCall::textOut);
}

} // namespace
