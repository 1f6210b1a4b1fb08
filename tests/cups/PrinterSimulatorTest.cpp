// The private server's printer: CUPS's IPP Everywhere simulator answers with
// its trays and margins, and what a queue on it sends is kept for the tests
// (the document and the job's paper and tray).
#include <gtest/gtest.h>

#include <string>

#include "CupsServerTest.h"
#include "PdfReadBack.h"
#include "ReceivedJob.h"

namespace {

using PrinterSimulatorTest = CupsServerTest;

TEST_F(PrinterSimulatorTest, AnswersWithItsTraysAndMargins)
{
    const std::string uri = PrinterUri();
    ASSERT_FALSE(uri.empty()) << "the simulator recorded no port";
    const ToolResult r = RunTool({"ipptool", "-tv", uri, "get-printer-attributes.test"});
    EXPECT_NE(r.strOutput.find("media-source-supported (1setOf keyword) = auto,tray-1,tray-2"), std::string::npos)
        << r.strOutput;
    EXPECT_NE(r.strOutput.find("media-left-margin-supported (integer) = 340"), std::string::npos) << r.strOutput;
    EXPECT_NE(r.strOutput.find("document-format-supported (1setOf mimeMediaType) = application/pdf"),
              std::string::npos)
        << r.strOutput;
    EXPECT_NE(RunTool({"lpstat", "-v", "sim"}).strOutput.find(uri), std::string::npos);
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
