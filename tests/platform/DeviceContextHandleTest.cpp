// Device context handles: what a CDC owns and deletes, and handles that are
// stale or unknown.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "FakePrinterStore.h"
#include "TestSupport.h"
#include "platform/drawing/CDC.h"
#include "platform/framework/CPrintInfo.h"
#include "platform/system/Charset.h"
#include "platform/spool/PrinterNames.h"
#include "RecordingDC.h"

namespace {

// A print preview's context: it draws on its own output context and asks the
// print dialog's printer context about the device, which the dialog owns.
TEST(DeviceContextHandleTest, BorrowedAttributeContextOutlivesTheCDC)
{
    ScopedFakeStore store;
    store.Add(LUMO_PDF_PRINTER, DMORIENT_PORTRAIT, 1);
    CPrintInfo info;
    PRINTDLG& pd = info.m_pPD->m_pd;
    pd.hDevNames = AfxCreateDevNames("", LUMO_PDF_PRINTER, "");
    HDC hPrinter = info.m_pPD->CreatePrinterDC();
    ASSERT_NE(hPrinter, nullptr);

    for (bool bExplicit : {true, false}) {
        CDC preview;
        ASSERT_TRUE(preview.Attach(AfxCreateRecordingDC(96, 100, 100)));
        EXPECT_TRUE(preview.OwnsDC());
        EXPECT_TRUE(preview.OwnsAttribDC());
        preview.SetAttribDC(hPrinter);
        EXPECT_EQ(preview.m_hAttribDC, hPrinter);
        EXPECT_FALSE(preview.OwnsAttribDC());
        EXPECT_EQ(preview.GetDeviceCaps(LOGPIXELSX), 1200); // the printer answers
        EXPECT_EQ(preview.GetDeviceCaps(HORZSIZE), 210);
        if (bExplicit) {
            EXPECT_TRUE(preview.DeleteDC());
        } // else the destructor deletes what it owns
    }
    // The dialog's context is alive and usable, and still the dialog's to delete.
    EXPECT_EQ(GetDeviceCaps(hPrinter, HORZSIZE), 210);
    EXPECT_NE(SetMapMode(hPrinter, MM_TWIPS), 0);
    TempDir dir;
    const std::string out = dir.Path() + "/bolla.txt.pdf";
    DOCINFOA di{sizeof(DOCINFOA), "bolla.txt", out.c_str(), nullptr, 0};
    EXPECT_GT(StartDocA(hPrinter, &di), 0);
    EXPECT_GT(StartPage(hPrinter), 0);
    EXPECT_GT(EndPage(hPrinter), 0);
    EXPECT_GT(EndDoc(hPrinter), 0);

    // Releasing a borrowed attribute context leaves it alone too; the output
    // context answers again once it is attached anew.
    CDC preview;
    preview.Attach(AfxCreateRecordingDC(96, 100, 100));
    preview.SetAttribDC(hPrinter);
    preview.ReleaseAttribDC();
    EXPECT_EQ(preview.m_hAttribDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(hPrinter, LOGPIXELSX), 1200);
    const HDC hOutput = preview.Detach();
    EXPECT_EQ(preview.m_hDC, nullptr);
    EXPECT_EQ(GetDeviceCaps(hOutput, LOGPIXELSX), 96); // detached, not deleted
    EXPECT_TRUE(DeleteDC(hOutput));
}

TEST(DeviceContextHandleTest, OwnContextIsDeletedOnce)
{
    const HDC h = AfxCreateRecordingDC(96, 100, 100);
    {
        CDC dc;
        ASSERT_TRUE(dc.Attach(h));
        const HDC hOther = AfxCreateRecordingDC(96, 100, 100);
        EXPECT_FALSE(dc.Attach(hOther)); // one output context at a time
        EXPECT_TRUE(DeleteDC(hOther));
        EXPECT_TRUE(dc.DeleteDC());
        EXPECT_FALSE(dc.DeleteDC()); // nothing left to delete
    }
    EXPECT_EQ(GetDeviceCaps(h, LOGPIXELSX), 0);
    EXPECT_FALSE(DeleteDC(h));
}

// Every graphics call refuses a handle that was deleted or never existed,
// without touching memory behind it.
TEST(DeviceContextHandleTest, StaleAndUnknownHandlesFail)
{
    ScopedFakeStore store;
    store.Add(LUMO_PDF_PRINTER, DMORIENT_PORTRAIT, 1);
    const HDC hRecording = AfxCreateRecordingDC(96, 100, 100);
    const HDC hPrinter = CreateDCA(nullptr, LUMO_PDF_PRINTER, nullptr, nullptr);
    ASSERT_NE(hPrinter, nullptr);
    ASSERT_TRUE(DeleteDC(hRecording));
    ASSERT_TRUE(DeleteDC(hPrinter));
    int notAContext = 0;
    const HDC hUnknown = reinterpret_cast<HDC>(&notAContext);

    CFont font;
    ASSERT_TRUE(font.CreateFont(240, 144, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Courier New"));
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 1;
    bmi.bmiHeader.biHeight = 1;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    const BYTE bits[4] = {};
    DEVMODEA dm{};
    DOCINFOA di{sizeof(DOCINFOA), "x", "/tmp/never-written.pdf", nullptr, 0};

    for (const HDC h : {hRecording, hPrinter, hUnknown}) {
        SCOPED_TRACE(h == hUnknown ? "unknown" : h == hPrinter ? "deleted printer" : "deleted recording");
        POINT pt{1, 2};
        TEXTMETRICA tm{};
        char face[32] = "unchanged";
        EXPECT_EQ(SetMapMode(h, MM_TWIPS), 0);
        EXPECT_EQ(GetMapMode(h), 0);
        EXPECT_FALSE(SetViewportOrgEx(h, 1, 1, &pt));
        EXPECT_EQ(GetDeviceCaps(h, LOGPIXELSX), 0);
        EXPECT_FALSE(DPtoLP(h, &pt, 1));
        EXPECT_FALSE(LPtoDP(h, &pt, 1));
        EXPECT_EQ(pt.x, 1);
        EXPECT_EQ(SelectObject(h, font.m_hObject), nullptr);
        EXPECT_EQ(SetBkMode(h, TRANSPARENT), 0);
        EXPECT_EQ(SetTextColor(h, RGB(1, 2, 3)), 0u);
        EXPECT_EQ(SetBkColor(h, RGB(1, 2, 3)), 0u);
        EXPECT_FALSE(TextOutA(h, 0, 0, "A", 1));
        EXPECT_FALSE(GetTextMetricsA(h, &tm));
        EXPECT_EQ(GetTextFaceA(h, sizeof face, face), 0);
        EXPECT_STREQ(face, "unchanged");
        EXPECT_EQ(StretchDIBits(h, 0, 0, 1, 1, 0, 0, 1, 1, bits, &bmi, DIB_RGB_COLORS, SRCCOPY), 0);
        EXPECT_EQ(SelectPalette(h, nullptr, FALSE), nullptr);
        EXPECT_EQ(RealizePalette(h), 0u);
        EXPECT_EQ(ResetDCA(h, &dm), nullptr);
        EXPECT_LE(StartDocA(h, &di), 0);
        EXPECT_LE(StartPage(h), 0);
        EXPECT_LE(EndPage(h), 0);
        EXPECT_LE(EndDoc(h), 0);
        EXPECT_LE(AbortDoc(h), 0);
        EXPECT_TRUE(AfxGetRecordedCalls(h).empty());
        AfxSetRecordedAveCharWidth(h, 10);
        EXPECT_FALSE(DeleteDC(h));
    }
    EXPECT_EQ(notAContext, 0);
}

} // namespace
