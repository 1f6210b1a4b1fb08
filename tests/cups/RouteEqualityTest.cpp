// One report, one set of words, one printer: the form's corner and the first
// character come out at the same point of the physical sheet whichever way
// the job went. The printer is the server's PDF simulator, with four
// different margins (3.4 mm left, 5 mm right, 6.35 mm top, 12.7 mm bottom);
// the routes are the program to the driverless queue (/p, /pt), lp to a form
// queue made with lumo.ppd and the printer's margins set in it, and lp to a
// form queue made by lumo-formqueue. Positions are read on the sheet as it
// comes out of the printer (PhysicalSheet), never from the PDF's own frame,
// and checked as ReportOnSheet.h says.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "CupsServerTest.h"
#include "PhysicalSheet.h"
#include "ReceivedJob.h"
#include "ReportOnSheet.h"

namespace {

enum class ROUTE { ProgramDefault, ProgramPrintTo, FormQueue, DriverlessFormQueue };

struct RouteCase {
    ROUTE route;
    const char* pszOrientation; // the orientation word
    const char* pszMedia; // the job's paper
    const char* pszSize; // what the printer must be asked for
};

std::string RouteName(ROUTE route)
{
    switch (route) {
    case ROUTE::ProgramDefault: return "ProgramDefault";
    case ROUTE::ProgramPrintTo: return "ProgramPrintTo";
    case ROUTE::FormQueue: return "FormQueue";
    case ROUTE::DriverlessFormQueue: return "DriverlessFormQueue";
    }
    return {};
}

std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RouteEqualityTest : public CupsServerTest, public ::testing::WithParamInterface<RouteCase> {
protected:
    void SetUp() override
    {
        CupsServerTest::SetUp();
        const std::string uri = PrinterUri();
        ASSERT_FALSE(uri.empty()) << "the printer simulator is not running";
        const std::string formPpd = dir.Write("formset.ppd", PpdWithSheetMargins(ReadFile(LUMO_PPD)));
        ASSERT_EQ(RunTool({"lpadmin", "-p", "formset", "-E", "-v", uri, "-P", formPpd}).nStatus, 0);
        // The driverless form queue, made by the command an administrator runs.
        const ToolResult made = RunTool({LUMO_FORMQUEUE, "simfq", uri});
        ASSERT_EQ(made.nStatus, 0) << made.strOutput;
        const std::string form = PlacementForm();
        dir.Write("nero.bmp", form);
        std::ofstream(std::string(LUMO_CUPSD_DIR) + "/forms/nero.bmp", std::ios::binary) << form;
        dir.Write("bolla.txt", PLACEMENT_REPORT);
    }

    void TearDown() override
    {
        RunTool({"lpadmin", "-x", "formset"});
        RunTool({"lpadmin", "-x", "simfq"});
        CupsServerTest::TearDown();
    }

    // Prints the report by the route and returns the job the printer received.
    std::optional<ReceivedJob> Print(const RouteCase& c)
    {
        const std::vector<std::string> words = PlacementWords(c.pszOrientation);
        std::string joined;
        for (const std::string& w : words)
            joined += (joined.empty() ? "" : " ") + w;
        const int before = LastReceivedJobNumber();
        if (c.route == ROUTE::ProgramDefault || c.route == ROUTE::ProgramPrintTo) {
            EXPECT_EQ(RunTool({"lpoptions", "-d", "sim", "-o", std::string("media=") + c.pszMedia}).nStatus, 0);
            std::vector<std::string> argv = {LUMO_PROGRAM};
            if (c.route == ROUTE::ProgramDefault)
                argv.insert(argv.end(), {"/p", "bolla.txt"});
            else
                argv.insert(argv.end(), {"/pt", "bolla.txt", "sim"});
            argv.insert(argv.end(), words.begin(), words.end());
            const ProgramResult r = RunProgram(argv, dir.Path(), {"QT_QPA_PLATFORM=offscreen"});
            EXPECT_EQ(r.nStatus, 0) << r.strError;
        } else {
            const std::string queue = c.route == ROUTE::FormQueue ? "formset" : "simfq";
            const ToolResult r = RunTool({"lp", "-d", queue, "-o", "lumo-options=\"" + joined + "\"", "-o",
                                          std::string("media=") + c.pszMedia, dir.Path() + "/bolla.txt"});
            EXPECT_EQ(r.nStatus, 0) << r.strOutput;
        }
        return WaitForReceivedJob(before);
    }
};

TEST_P(RouteEqualityTest, FormAndTextLandAtThePrintableCornerOfTheSheet)
{
    const RouteCase& c = GetParam();
    const PlacementReference reference = LumoPdfReference(dir.Path(), c.pszOrientation);
    const auto job = Print(c);
    ASSERT_TRUE(job) << "the printer received nothing";
    EXPECT_EQ(job->MediaSize(), c.pszSize);
    const SheetReading reading = ReadPhysicalSheet(*job, 1, SHEET_DPI);
    ASSERT_TRUE(reading.sheet) << reading.strError;
    ExpectPlacement(*reading.sheet, std::string(c.pszOrientation) == "L", reference, job->strDocument);
}

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << RouteName(c.route) << " " << c.pszOrientation << " " << c.pszMedia;
}

std::vector<RouteCase> Cases()
{
    std::vector<RouteCase> cases;
    for (ROUTE route : {ROUTE::ProgramDefault, ROUTE::ProgramPrintTo, ROUTE::FormQueue, ROUTE::DriverlessFormQueue})
        for (const char* o : {"P", "L"}) {
            const bool bProgram = route == ROUTE::ProgramDefault || route == ROUTE::ProgramPrintTo;
            cases.push_back({route, o, bProgram ? "iso_a4_210x297mm" : "A4", "21000x29700"});
            cases.push_back({route, o, bProgram ? "na_letter_8.5x11in" : "Letter", "21590x27940"});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Routes, RouteEqualityTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RouteCase>& info) {
                             return RouteName(info.param.route) + "_" + info.param.pszOrientation + "_" +
                                    (info.param.pszSize[2] == '0' ? "A4" : "Letter");
                         });

} // namespace
