// Printer contexts: CreateDCA makes them with the device maker the program
// registered, and the job's calls reach the device a handle stands for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/drawing/DeviceBackend.h"
#include "platform/drawing/PrinterContext.h"
#include "platform/pdf/PdfDevice.h"
#include "platform/system/SystemError.h"

namespace {

// What the makers and devices of a test were asked.
struct Journal {
    std::vector<std::string> printers;
    std::vector<std::string> calls;
    short nOrientation = 0;
};

// The makers are free functions with no fixture in reach, so they and the devices they make write
// to one shared journal, which SetUp empties.
Journal& TheJournal()
{
    static Journal journal;
    return journal;
}

// A device that writes nothing and notes the job's calls.
class NotingDevice : public DeviceContext {
public:
    // The value GetDeviceCaps is expected to return for LOGPIXELSX, which shows that the handle
    // leads to this device.
    double DpiX() const override { return 600; }
    double DpiY() const override { return 600; }
    DSIZE PrintableSize() const override { return {4800, 6600}; }
    void DrawGlyphs(const GLYPHRUN&, COLORREF) override {}
    void FillRect(const DRECT&, COLORREF) override {}
    void DrawDib(const DRECT&, const DIBSOURCE&) override {}
    BOOL Reset(const DEVMODEA& dm) override { return Note("Reset " + std::to_string(dm.dmOrientation)); }
    // lpszDocName must not be null, as it is appended to a string.
    int StartDoc(const DOCINFOA* lpdi) override { return Note(std::string("StartDoc ") + lpdi->lpszDocName); }
    int StartPage() override { return Note("StartPage"); }
    int EndPage() override { return Note("EndPage"); }
    int EndDoc() override { return Note("EndDoc"); }
    int AbortDoc() override { return Note("AbortDoc"); }

private:
    // The 1 reads as TRUE for Reset and as a positive result for the job calls, so each call
    // counts as a success.
    static int Note(const std::string& strCall)
    {
        TheJournal().calls.push_back(strCall);
        return 1;
    }
};

// Without a DEVMODEA the orientation is noted as 0, which is neither portrait (1) nor landscape
// (2).
std::unique_ptr<DeviceContext> MakeNotingDevice(const std::string& strPrinter, const DEVMODEA* pdm)
{
    TheJournal().printers.push_back(strPrinter);
    TheJournal().nOrientation = pdm ? pdm->dmOrientation : 0;
    return std::make_unique<NotingDevice>();
}

// The error is set before returning null, because CreateDCA's caller is to find the maker's own
// reason in GetLastError.
std::unique_ptr<DeviceContext> RefuseEveryPrinter(const std::string& strPrinter, const DEVMODEA*)
{
    TheJournal().printers.push_back(strPrinter);
    SetLastError(ERROR_PRINT_SYSTEM);
    return nullptr;
}

// A maker for one test; the program's own again after it.
class PrinterContextTest : public ::testing::Test {
protected:
    void SetUp() override { TheJournal() = {}; }
    void TearDown() override { AfxUsePdfDevices(); }
};

TEST_F(PrinterContextTest, TheRegisteredMakerMakesTheContextAndTheJobGoesToIt)
{
    AfxSetPrinterDeviceMaker(MakeNotingDevice);
    DEVMODEA dm{};
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    const HDC hdc = CreateDCA("driver", "laser_ufficio", "port", &dm);
    ASSERT_NE(hdc, nullptr);
    EXPECT_EQ(TheJournal().printers, std::vector<std::string>{"laser_ufficio"});
    EXPECT_EQ(TheJournal().nOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 600);

    DOCINFOA di{sizeof(DOCINFOA), "bolla.txt", nullptr, nullptr, 0};
    // Changed after creation, so that "Reset 1" in the journal can only come from the structure
    // given to ResetDCA; the maker was given landscape, which is 2.
    dm.dmOrientation = DMORIENT_PORTRAIT;
    EXPECT_EQ(ResetDCA(hdc, &dm), hdc);
    EXPECT_GT(StartDocA(hdc, &di), 0);
    EXPECT_GT(StartPage(hdc), 0);
    EXPECT_GT(EndPage(hdc), 0);
    EXPECT_GT(EndDoc(hdc), 0);
    // Passed on to the device even though the document has already ended; the order of the calls
    // is not checked on the way.
    EXPECT_GT(AbortDoc(hdc), 0);
    EXPECT_EQ(TheJournal().calls, (std::vector<std::string>{"Reset 1", "StartDoc bolla.txt", "StartPage", "EndPage",
                                                            "EndDoc", "AbortDoc"}));
    EXPECT_TRUE(DeleteDC(hdc));
}

// No context, and the reason: the maker's own, or a printer name that
// names none.
TEST_F(PrinterContextTest, NoContextWithoutAMakerANameOrThePrinter)
{
    struct Case {
        PRINTERDEVICEMAKER pfnMaker;
        const char* pszPrinter;
        DWORD dwError;
        size_t nAsked; // how many times the maker was asked
    };
    // In the first three cases CreateDCA gives up before asking a maker, so the count is 0. In the
    // last the maker is asked once and its error is kept.
    const Case cases[] = {
        {nullptr, "laser_ufficio", ERROR_INVALID_PRINTER_NAME, 0},
        {MakeNotingDevice, nullptr, ERROR_INVALID_PRINTER_NAME, 0},
        {MakeNotingDevice, "", ERROR_INVALID_PRINTER_NAME, 0},
        {RefuseEveryPrinter, "laser_ufficio", ERROR_PRINT_SYSTEM, 1},
    };
    for (const Case& c : cases) {
        // A null name is replaced by a text, so that the trace can be printed.
        SCOPED_TRACE(c.pszPrinter ? c.pszPrinter : "(null)");
        TheJournal() = {};
        AfxSetPrinterDeviceMaker(c.pfnMaker);
        // Cleared so that the code read below was set by this CreateDCA. The first three cases
        // expect the same code, and a leftover from the one before would pass unnoticed.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(CreateDCA(nullptr, c.pszPrinter, nullptr, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), c.dwError);
        EXPECT_EQ(TheJournal().printers.size(), c.nAsked);
    }
}

} // namespace
