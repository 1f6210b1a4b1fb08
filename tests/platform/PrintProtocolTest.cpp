// The print job and the print preview as a view sees them: the order of the
// callbacks, the fields of the print record, page ranges, continuation, the
// preview's repaint rules and a quit request in the middle of a job.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/drawing/CDC.h"
#include "platform/framework/CPrintInfo.h"
#include "platform/framework/CView.h"
#include "platform/windows/PreviewView.h"
#include "platform/windows/QtApplication.h"
#include "platform/system/QuitRequest.h"
#include "platform/system/RunStatus.h"
#include "RecordingDC.h"

namespace {

// A view that logs every callback of the protocol, with the job calls its
// printer context received in between, and prints a text of nPages pages.
class CRecordingView : public CView {
public:
    // Both print commands lead to the same CView handler, so the tests can start a job by sending
    // a command ID through OnCmdMsg. The map is static because a pointer to it is returned, and it
    // chains to CView's map for other messages.
    static const AFX_MSGMAP* GetThisMessageMap()
    {
        static constexpr AFX_MSGMAP_ENTRY entries[] = {
            MapCommand<&CView::OnFilePrint>(ID_FILE_PRINT),
            MapCommand<&CView::OnFilePrint>(ID_FILE_PRINT_DIRECT),
        };
        static const AFX_MSGMAP map{CView::GetThisMessageMap(), entries};
        return &map;
    }
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }

    // A refusal returns before a context is made, so hPrinter stays null. Otherwise the test's
    // settings go into the print record, and what the test wants to check later is copied out of
    // it.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        log.push_back("prepare");
        if (!bPrepares)
            return FALSE;
        pInfo->SetMaxPage(nMaxPage);
        pInfo->m_nNumPreviewPages = nPreviewPages;
        pInfo->m_strPageDesc = "Page %u\nPages %u-%u\n";
        PRINTDLGA& pd = pInfo->m_pPD->m_pd;
        // The same handle goes to the job and into hPrinter, because Log reads the recorded calls
        // through it.
        pd.hDC = hPrinter = AfxCreateRecordingDC(300, 210, 297);
        // Set before returning, since the job starts its document soon after OnBeginPrinting.
        AfxSetRecordedStartDocFails(hPrinter, bStartDocFails);
        pd.nFromPage = static_cast<WORD>(nFrom);
        pd.nToPage = static_cast<WORD>(nTo);
        bPreview = pInfo->m_bPreview;
        bDirect = pInfo->m_bDirect;
        return TRUE;
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo*) override { Log(pDC, "begin"); }
    // The base class may clear m_bContinuePrinting when the last page is not known. The value is
    // therefore read before the base call and put back after it, so that what OnPrint decided on
    // the previous page still stands. With bKeepsContinuation FALSE the base's answer is left in
    // place.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override
    {
        const BOOL bContinue = pInfo ? pInfo->m_bContinuePrinting : FALSE;
        CView::OnPrepareDC(pDC, pInfo);
        if (!pInfo)
            return;
        if (bKeepsContinuation)
            pInfo->m_bContinuePrinting = bContinue;
        Log(pDC, "prepareDC " + std::to_string(pInfo->m_nCurPage) + (pInfo->m_bContinuePrinting ? "" : " stop"));
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        Log(pDC, "print " + std::to_string(pInfo->m_nCurPage));
        // Cleared on page nPages itself, so the job learns of the end only when it prepares the
        // next page. With nPages 3, page 2 gives TRUE and page 3 gives FALSE, and "prepareDC 4
        // stop" follows.
        pInfo->m_bContinuePrinting = pInfo->m_nCurPage < nPages;
        // The default of 0 matches no page, since pages count from 1. The 3 is the exit status the
        // quit test expects back.
        if (pInfo->m_nCurPage == nQuitOnPage)
            PostQuitMessage(3);
    }
    void OnEndPrinting(CDC* pDC, CPrintInfo*) override { Log(pDC, "end"); }
    void OnDraw(CDC*) override {}

    // The callbacks, with the job calls the printer context had before each.
    std::vector<std::string> log;
    UINT nPages = 3;
    UINT nMaxPage = 0xFFFF;
    UINT nFrom = 1;
    UINT nTo = 0xFFFF;
    UINT nPreviewPages = 0;
    UINT nQuitOnPage = 0;
    BOOL bPrepares = TRUE;
    BOOL bStartDocFails = FALSE;
    BOOL bKeepsContinuation = TRUE;
    BOOL bPreview = FALSE;
    BOOL bDirect = FALSE;
    HDC hPrinter = nullptr;

private:
    // Device calls recorded since the previous entry are written first, then the entry itself, so
    // one list shows callbacks and job calls in their true order. A call made after the last
    // callback would not appear until another callback is logged.
    void Log(CDC* pDC, const std::string& entry)
    {
        // The printer context: its own in a job, the attribute side in a preview.
        const HDC hDC = pDC && pDC->m_hDC == hPrinter ? pDC->m_hDC : hPrinter;
        const std::vector<RecordedCall>& calls = AfxGetRecordedCalls(hDC);
        // Indexed by op minus startDoc, so the names must stand in the order of the RecordedCall
        // ops from startDoc on. Lower ops are passed over but still counted in m_nSeen.
        static const char* const names[] = {"startDoc", "startPage", "endPage", "endDoc", "abortDoc"};
        for (; m_nSeen < calls.size(); ++m_nSeen)
            if (calls[m_nSeen].op >= RecordedCall::startDoc)
                log.push_back(names[calls[m_nSeen].op - RecordedCall::startDoc]);
        log.push_back(entry);
    }
    size_t m_nSeen = 0;
};

using Log = std::vector<std::string>;

// The exit status and a quit request outlive a single test. They are cleared on both sides,
// because some tests leave a status of 1 or 3 and others expect 0.
class PrintProtocolTest : public ::testing::Test {
protected:
    void SetUp() override { AfxClearRunStatus(); }
    void TearDown() override { AfxClearRunStatus(); }

    void PrintDirect() { view.OnCmdMsg(ID_FILE_PRINT_DIRECT, CN_COMMAND, nullptr); }

    MessageLog messages;
    CRecordingView view;
};

// OnPrepareDC runs twice for a printed page. The call before startPage can still end the job
// without opening a page, as page 4 shows; the one after it prepares the page just opened.
TEST_F(PrintProtocolTest, JobCallsTheViewInOrderUntilThePainterEndsIt)
{
    PrintDirect();
    const Log expected = {"prepare", "begin", "startDoc",
                          "prepareDC 1", "startPage", "prepareDC 1", "print 1", "endPage",
                          "prepareDC 2", "startPage", "prepareDC 2", "print 2", "endPage",
                          "prepareDC 3", "startPage", "prepareDC 3", "print 3", "endPage",
                          "prepareDC 4 stop", "endDoc", "end"};
    EXPECT_EQ(view.log, expected);
    EXPECT_TRUE(view.bDirect);
    EXPECT_FALSE(view.bPreview);
    EXPECT_TRUE(messages.Boxes().empty());
    EXPECT_EQ(AfxGetExitStatus(), 0);
}

// OnPrint on page 1 asks to go on, since 1 is less than 3, but the base OnPrepareDC clears the
// flag for page 2 and nothing restores it.
TEST_F(PrintProtocolTest, OpenEndedJobPrintsOnePageUnlessTheViewKeepsItGoing)
{
    view.bKeepsContinuation = FALSE;
    PrintDirect();
    const Log expected = {"prepare", "begin", "startDoc", "prepareDC 1", "startPage", "prepareDC 1", "print 1",
                          "endPage", "prepareDC 2 stop", "endDoc", "end"};
    EXPECT_EQ(view.log, expected);
}

TEST_F(PrintProtocolTest, PageRangeIsClampedToTheDocumentsPages)
{
    struct Case {
        UINT nMaxPage, nFrom, nTo;
        std::vector<UINT> printed;
    };
    const Case cases[] = {
        {5, 0, 9, {1, 2, 3, 4, 5}}, // both ends clamped
        {5, 2, 4, {2, 3, 4}},       // a range inside
        {5, 4, 2, {4, 3, 2}},       // backwards
        {5, 7, 9, {5}},             // entirely after the end
    };
    for (const Case& c : cases) {
        // A fresh view for each case, so its log holds one job only. With nPages at 99 the view
        // itself never ends the job, and the pages printed follow from the range alone.
        CRecordingView v;
        v.nPages = 99;
        v.nMaxPage = c.nMaxPage;
        v.nFrom = c.nFrom;
        v.nTo = c.nTo;
        v.OnCmdMsg(ID_FILE_PRINT_DIRECT, CN_COMMAND, nullptr);
        std::vector<UINT> printed;
        // The search is anchored at position 0, so "prepareDC 2" does not match. The number starts
        // after the six characters of "print ", which makes "print 4" page 4.
        for (const std::string& entry : v.log)
            if (entry.rfind("print ", 0) == 0)
                printed.push_back(static_cast<UINT>(std::stoul(entry.substr(6))));
        EXPECT_EQ(printed, c.printed) << c.nFrom << "-" << c.nTo << " of " << c.nMaxPage;
    }
}

// The command decides what a refusal means: ID_FILE_PRINT ends quietly with status 0, while
// ID_FILE_PRINT_DIRECT shows a message and sets status 1.
TEST_F(PrintProtocolTest, RefusedPreparationEndsTheJob)
{
    // From the menu: the user cancelled, nothing more to say.
    view.bPrepares = FALSE;
    view.OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr);
    EXPECT_EQ(view.log, Log{"prepare"});
    EXPECT_TRUE(messages.Boxes().empty());
    EXPECT_EQ(AfxGetExitStatus(), 0);

    // The job the run was started for: a failure, said once.
    view.log.clear();
    PrintDirect();
    EXPECT_EQ(view.log, Log{"prepare"});
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Could not start print job."});
    EXPECT_EQ(AfxGetExitStatus(), 1);
}

// The attempt at startDoc is recorded although it fails. No page is begun and neither endDoc nor
// abortDoc follows, but OnEndPrinting still runs to match OnBeginPrinting.
TEST_F(PrintProtocolTest, DocumentThatCannotStartReportsAfterEndPrinting)
{
    view.bStartDocFails = TRUE;
    PrintDirect();
    EXPECT_EQ(view.log, (Log{"prepare", "begin", "startDoc", "end"}));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Could not start print job."});
    EXPECT_EQ(AfxGetExitStatus(), 1);
}

// The page in hand is finished with endPage before the request is acted on; then abortDoc takes
// the place of endDoc. With five pages the view would have gone on, so the stop comes from the
// request.
TEST_F(PrintProtocolTest, QuitRequestAbandonsTheJobAfterThePage)
{
    view.nPages = 5;
    view.nQuitOnPage = 2;
    PrintDirect();
    const Log expected = {"prepare", "begin", "startDoc",
                          "prepareDC 1", "startPage", "prepareDC 1", "print 1", "endPage",
                          "prepareDC 2", "startPage", "prepareDC 2", "print 2", "endPage",
                          "abortDoc", "end"};
    EXPECT_EQ(view.log, expected);
    EXPECT_EQ(AfxGetExitStatus(), 3);
}

// The request is noticed between OnBeginPrinting and startDoc, so the two callbacks still come as
// a pair with no document between them.
TEST_F(PrintProtocolTest, QuitRequestedBeforeTheJobStartsNoDocument)
{
    PostQuitMessage(1);
    PrintDirect();
    EXPECT_EQ(view.log, (Log{"prepare", "begin", "end"}));
    EXPECT_NE(AfxGetExitStatus(), 0);
}

// The preview, without a window: pages painted on demand.
class PreviewProtocolTest : public ::testing::Test {
protected:
    void SetUp() override { AfxEnsureQtApplication(); }

    // Starts the preview; the log then holds what painting its first pages called.
    bool Start()
    {
        preview.m_pParentFrame = nullptr;
        if (!preview.SetPrintView(&view))
            return false;
        // Pages are painted within this call, so their entries are in the log when Start returns.
        preview.SetCurrentPage(1);
        return true;
    }
    // The pages whose OnPrint ran since the last call.
    std::vector<UINT> Printed()
    {
        // m_nSeen here counts entries of view.log, apart from the view's own counter of device
        // calls. A call whose result is dropped serves to skip the pages painted so far.
        std::vector<UINT> pages;
        for (; m_nSeen < view.log.size(); ++m_nSeen)
            if (view.log[m_nSeen].rfind("print ", 0) == 0)
                pages.push_back(static_cast<UINT>(std::stoul(view.log[m_nSeen].substr(6))));
        return pages;
    }
    // Asks the preview as a toolbar would: the update handler for nID sets the state, which is
    // then read back.
    bool Enabled(UINT nID)
    {
        CCmdUI state;
        state.m_nID = nID;
        state.DoUpdate(&preview);
        return state.m_bEnabled;
    }

    MessageLog messages;
    // Declared before the preview, which is given its address, so the view is destroyed after it.
    CRecordingView view;
    CPreviewView preview;
    size_t m_nSeen = 0;
};

TEST_F(PreviewProtocolTest, StartsWithPreviewFieldsAndPaintsPageOne)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(view.bPreview);
    EXPECT_EQ(view.log.at(0), "prepare");
    EXPECT_EQ(view.log.at(1), "begin");
    EXPECT_EQ(Printed(), std::vector<UINT>{1});
    // A preview starts no document on the printer.
    for (const std::string& entry : view.log)
        EXPECT_NE(entry, "startDoc");
}

// Closing calls OnEndPrinting even though OnBeginPrinting never ran, so a view's OnEndPrinting
// must not count on it.
TEST_F(PreviewProtocolTest, RefusedPreparationClosesThePreviewThroughEndPrintPreview)
{
    view.bPrepares = FALSE;
    EXPECT_FALSE(preview.SetPrintView(&view));
    preview.OnPreviewClose();
    EXPECT_EQ(view.log, (Log{"prepare", "end"}));
}

// The previous-page command moves by one page, not by the two on show: from 5 and 6 to 4 and 5.
// Setting the page already shown paints both again.
TEST_F(PreviewProtocolTest, PagesComeInAnyOrderAndTwoAtATime)
{
    view.nPages = 6;
    view.nPreviewPages = 2;
    ASSERT_TRUE(Start());
    EXPECT_EQ(Printed(), (std::vector<UINT>{1, 2}));
    preview.SetCurrentPage(5);
    EXPECT_EQ(Printed(), (std::vector<UINT>{5, 6}));
    preview.OnPrevPage();
    EXPECT_EQ(Printed(), (std::vector<UINT>{4, 5}));
    preview.SetCurrentPage(4);
    EXPECT_EQ(Printed(), (std::vector<UINT>{4, 5}));
}

// Page 5 lies beyond the maximum of 3, so the preview settles on 3 and prints that page alone.
TEST_F(PreviewProtocolTest, PagePastTheEndStepsBackToTheLastPage)
{
    view.nMaxPage = 3;
    ASSERT_TRUE(Start());
    Printed();
    preview.SetCurrentPage(5);
    EXPECT_EQ(preview.GetCurrentPage(), 3u);
    EXPECT_EQ(Printed(), std::vector<UINT>{3});
}

// Page 3 is painted and ends the text, so the second place stays empty. The current page remains 3
// because the first of the two pages exists.
TEST_F(PreviewProtocolTest, SecondPageAfterTheLastStopsWithoutSteppingBack)
{
    view.nPages = 3;
    view.nPreviewPages = 2;
    ASSERT_TRUE(Start());
    Printed();
    preview.SetCurrentPage(3);
    EXPECT_EQ(preview.GetCurrentPage(), 3u);
    EXPECT_EQ(Printed(), std::vector<UINT>{3});
    EXPECT_EQ(preview.GetShownPageCount(), 1);
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_NEXT));
    EXPECT_TRUE(Enabled(AFX_ID_PREVIEW_PREV));
}

// The maximum is left open, so the end becomes known only when page 3 is painted and OnPrint
// clears the flag. Until then the next-page command stays enabled.
TEST_F(PreviewProtocolTest, NextPageStopsAtTheEndOfAnOpenEndedText)
{
    view.nPages = 3;
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_PREV));
    for (UINT n = 1; n < 3; ++n) {
        ASSERT_TRUE(Enabled(AFX_ID_PREVIEW_NEXT)) << "on page " << n;
        preview.OnNextPage();
    }
    EXPECT_EQ(preview.GetCurrentPage(), 3u);
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_NEXT));
    // A repaint of the last page does not make a next page appear.
    preview.SetCurrentPage(3);
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_NEXT));
}

// No maximum is given in advance, so 40 can only come from the view's own continuation flag.
TEST_F(PreviewProtocolTest, LastPageIsFoundWithoutPaintingTheOthersOnScreen)
{
    view.nPages = 40;
    ASSERT_TRUE(Start());
    preview.OnLastPage();
    EXPECT_EQ(preview.GetCurrentPage(), 40u);
    EXPECT_EQ(preview.GetKnownLastPage(), 40u);
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_NEXT));
    preview.OnFirstPage();
    EXPECT_EQ(preview.GetCurrentPage(), 1u);
}

// Two steps reach the greatest enlargement. The chosen count of two pages is not what is shown
// while enlarged, hence the separate GetShownPageCount.
TEST_F(PreviewProtocolTest, ZoomAndPageCountCommandsFollowTheirStates)
{
    view.nPages = 5;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Enabled(AFX_ID_PREVIEW_ZOOMIN));
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_ZOOMOUT));
    EXPECT_TRUE(Enabled(AFX_ID_PREVIEW_NUMPAGE));
    preview.OnNumPageChange();
    EXPECT_EQ(preview.GetPageCount(), 2);
    preview.OnZoomIn();
    preview.OnZoomIn();
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_ZOOMIN));
    EXPECT_FALSE(Enabled(AFX_ID_PREVIEW_NUMPAGE));
    // Enlarged, one page is shown.
    EXPECT_EQ(preview.GetShownPageCount(), 1);
}

} // namespace
