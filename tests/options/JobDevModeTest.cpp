/*
 * Checks how a view's copy count and orientation reach a printer's device mode and device context.
 * Each test sets the two fields on a CCartaView, hangs global memory blocks on the PRINTDLG inside
 * a CPrintInfo, and calls ApplyJobToDevMode, which edits the device mode block alone.
 * ResetPrinterDC is the separate, later step that brings an existing context in line with that
 * block.
 */
#include <gtest/gtest.h>

#include "platform/framework/CPrintInfo.h"
#include "platform/spool/PrinterNames.h"
#include "view/CartaView.h"

namespace {

// The copies go in as a count the field holds, never wrapped around into a
// small or negative one; the orientation as its low 16 bits.
TEST(JobDevModeTest, JobFieldsGoIntoTheDeviceMode)
{
    struct Case {
        int copies, orientation;
        short dmCopies, dmOrientation;
    } cases[] = {
        {2, 2, 2, 2},        {1, 1, 1, 1},           {32767, 1, 32767, 1}, {65537, 1, 32767, 1},
        {-2, 2, 1, 2},       {0, 1, 1, 1},           {70000, 65538, 32767, 2},
    };
    // Copies are clamped while orientation is truncated: 65537 copies gives 32767 rather than the
    // wrapped 1, and -2 gives 1, but orientation 65538 (0x10002) keeps its low half, 2.
    for (const Case& c : cases) {
        CCartaView view;
        view.m_nCopies = c.copies;
        view.m_nOrientation = c.orientation;
        CPrintInfo info;
        PRINTDLG& pd = info.m_pPD->m_pd;
        // GHND zero-fills the block, so dmFields starts at 0 and a nonzero value later could only
        // come from the call.
        pd.hDevMode = GlobalAlloc(GHND, sizeof(DEVMODEA));
        pd.hDevNames = AfxCreateDevNames("", "q1", "");
        view.ApplyJobToDevMode(pd);
        auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
        EXPECT_EQ(dm->dmCopies, c.dmCopies) << c.copies;
        EXPECT_EQ(dm->dmOrientation, c.dmOrientation) << c.orientation;
        EXPECT_EQ(dm->dmFields, 0u); // never changed
        GlobalUnlock(pd.hDevMode);
    }
}

TEST(JobDevModeTest, NothingChangesWithoutDeviceModeOrNames)
{
    CCartaView view;
    view.m_nCopies = 3;
    view.m_nOrientation = 2;
    CPrintInfo info;
    PRINTDLG& pd = info.m_pPD->m_pd;
    view.ApplyJobToDevMode(pd); // neither block
    view.ResetPrinterDC(pd);
    // With no names block, even a full-sized, zeroed device mode has to stay at 0 copies and 0
    // orientation.
    pd.hDevMode = GlobalAlloc(GHND, sizeof(DEVMODEA));
    view.ApplyJobToDevMode(pd); // no names
    view.ResetPrinterDC(pd);
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
    EXPECT_EQ(dm->dmCopies, 0);
    EXPECT_EQ(dm->dmOrientation, 0);
    GlobalUnlock(pd.hDevMode);

    // A block too small for a device mode is never written through.
    GlobalFree(pd.hDevMode);
    // Eight bytes end before dmOrientation and dmCopies, so names are supplied here to leave size
    // as the only reason to refuse.
    pd.hDevMode = GlobalAlloc(GHND, 8);
    pd.hDevNames = AfxCreateDevNames("", "q1", "");
    view.ApplyJobToDevMode(pd);
    view.ResetPrinterDC(pd);
    auto* bytes = static_cast<BYTE*>(GlobalLock(pd.hDevMode));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], 0);
    GlobalUnlock(pd.hDevMode);
}

} // namespace

namespace {

TEST(JobDevModeTest, ResetPrinterDCTurnsTheContext)
{
    CCartaView view;
    view.m_nCopies = 2;
    view.m_nOrientation = 2;
    CPrintInfo info;
    PRINTDLG& pd = info.m_pPD->m_pd;
    pd.hDevMode = GlobalAlloc(GHND, sizeof(DEVMODEA));
    pd.hDevNames = AfxCreateDevNames("", LUMO_PDF_PRINTER, "");
    auto* dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
    dm->dmOrientation = DMORIENT_PORTRAIT;
    dm->dmPaperSize = 9;
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE;
    GlobalUnlock(pd.hDevMode);
    HDC hdc = info.m_pPD->CreatePrinterDC();
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZSIZE), 210);

    // HORZSIZE is in millimetres; it stays 210 until the reset swaps the page sides to give 297.
    view.ApplyJobToDevMode(pd); // the device mode only
    EXPECT_EQ(GetDeviceCaps(hdc, HORZSIZE), 210);
    view.ResetPrinterDC(pd); // and the context
    // The context is reset in place, so the handle obtained earlier must still be the one in pd.
    EXPECT_EQ(pd.hDC, hdc);
    EXPECT_EQ(GetDeviceCaps(hdc, HORZSIZE), 297);
    // The block is movable, so the pointer from before the unlock can't be reused and it is locked
    // again.
    dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
    EXPECT_EQ(dm->dmCopies, 2);
    EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
    GlobalUnlock(pd.hDevMode);
}

} // namespace
