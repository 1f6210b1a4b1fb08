// The private server's printers: CUPS's IPP Everywhere simulator, four of
// them, answer with their formats, trays and four different margins, carry
// the queues made on them, and keep what a queue sends for the tests (the
// document and the job's paper and tray).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "CupsServerTest.h"
#include "PdfReadBack.h"
#include "ReceivedJob.h"

namespace {

using PrinterSimulatorTest = CupsServerTest;

struct SimulatorCase {
    SIMULATOR printer;
    const char* pszQueue;
    const char* pszFormats; // document-format-supported, as the printer answers it first
};

void PrintTo(const SimulatorCase& c, std::ostream* os)
{
    *os << SimulatorName(c.printer);
}

class SimulatorAnswerTest : public CupsServerTest, public ::testing::WithParamInterface<SimulatorCase> {};

TEST_P(SimulatorAnswerTest, AnswersWithItsFormatsTraysAndMargins)
{
    const SimulatorCase& c = GetParam();
    const std::string uri = PrinterUri(c.printer);
    ASSERT_FALSE(uri.empty()) << "the simulator recorded no port";
    const ToolResult r = RunTool({"ipptool", "-tv", uri, "get-printer-attributes.test"});
    // The simulator adds a second document-format-supported of its own after
    // this one; CUPS reads the first.
    const std::string formats = std::string("document-format-supported (") +
                                (std::string(c.pszFormats).find(',') == std::string::npos ? "" : "1setOf ") +
                                "mimeMediaType) = " + c.pszFormats + "\n";
    EXPECT_NE(r.strOutput.find(formats), std::string::npos) << r.strOutput;
    EXPECT_LT(r.strOutput.find(formats), r.strOutput.find("document-format-supported (1setOf mimeMediaType) = "
                                                          "application/octet-stream,image/pwg-raster,image/urf"))
        << r.strOutput;
    for (const char* attribute : {"media-source-supported (1setOf keyword) = auto,tray-1,tray-2",
                                  "media-left-margin-supported (integer) = 340",
                                  "media-right-margin-supported (integer) = 500",
                                  "media-top-margin-supported (integer) = 635",
                                  "media-bottom-margin-supported (integer) = 1270",
                                  "media-size={x-dimension=21000 y-dimension=29700} media-bottom-margin=1270 "
                                  "media-left-margin=340 media-right-margin=500 media-top-margin=635"})
        EXPECT_NE(r.strOutput.find(attribute), std::string::npos) << attribute << "\n" << r.strOutput;
    EXPECT_NE(RunTool({"lpstat", "-v", c.pszQueue}).strOutput.find(uri), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Printers, SimulatorAnswerTest,
    ::testing::Values(SimulatorCase{SIMULATOR::Pdf, "sim", "application/pdf,image/pwg-raster,image/urf"},
                      SimulatorCase{SIMULATOR::PwgRaster, "simpwg", "image/pwg-raster"},
                      SimulatorCase{SIMULATOR::AppleRaster, "simurf", "image/urf"},
                      SimulatorCase{SIMULATOR::PostScript, "simps", "application/octet-stream,application/postscript"}),
    [](const ::testing::TestParamInfo<SimulatorCase>& info) { return SimulatorName(info.param.printer); });

// The PostScript queue is CUPS's generic PPD with the printer's margins in
// each *ImageableArea, as an administrator sets them.
TEST_F(PrinterSimulatorTest, ThePostScriptQueueHasThePrintersMargins)
{
    std::ifstream in(std::string(LUMO_CUPSD_DIR) + "/server/ppd/simps.ppd");
    const std::string ppd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(ppd.find("*NickName: \"Generic PostScript Printer\""), std::string::npos) << ppd;
    // 3.4 mm left, 12.7 mm bottom, 5 mm right, 6.35 mm top of 595 x 842 and 612 x 792 points.
    EXPECT_NE(ppd.find("*ImageableArea A4/A4: \"9.64 36.00 580.83 824.00\""), std::string::npos) << ppd;
    EXPECT_NE(ppd.find("*ImageableArea Letter/US Letter: \"9.64 36.00 597.83 774.00\""), std::string::npos) << ppd;
}

TEST_F(PrinterSimulatorTest, KeepsTheDocumentAndTheJobsPaperAndTray)
{
    // A one-page PDF, as the filter makes it from a report.
    const ProgramResult made = RunProgram({"/bin/sh", "-c", std::string(LUMO_FILTER) + " 1 u t 1 '' bolla.txt >bolla.pdf"},
                                          dir.Path(), {"ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(made.nStatus, 0) << made.strError;
    const int before = LastReceivedJobNumber();
    const ToolResult r = RunTool({"lp", "-d", "sim", "-o", "media=iso_a4_210x297mm", "-o", "InputSlot=Tray2",
                                  "-n", "2", dir.Path() + "/bolla.pdf"});
    ASSERT_EQ(r.nStatus, 0) << r.strOutput;
    const auto job = WaitForReceivedJob(before);
    ASSERT_TRUE(job) << "the printer received nothing";
    EXPECT_EQ(job->strFormat, "application/pdf");
    EXPECT_EQ(job->strDocument.substr(job->strDocument.size() - 13), "/document.pdf");
    EXPECT_EQ(job->MediaSize(), "21000x29700");
    EXPECT_EQ(job->MediaSource(), "tray-2");
    EXPECT_EQ(job->Copies(), 2);
    EXPECT_EQ(job->Sides(), "one-sided");
    const std::vector<PdfPage> pages = PdfPages(job->strDocument);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_FALSE(pages[0].words.empty());
    EXPECT_EQ(pages[0].words[0].text, "ABC");
}

} // namespace
