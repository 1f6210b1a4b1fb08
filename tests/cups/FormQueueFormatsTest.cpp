// Form queues on printers that take no PDF, as an administrator sets them
// up: a PWG-raster-only and an Apple-raster-only printer (driverless queues
// made by lumo-formqueue), a PostScript printer (its own PPD with Lumo's two
// lines, as the README tells), a PCL printer's raster driver (its PPD with
// Lumo's raster line), and for the copies the PDF printer too. What comes
// out is read on the physical sheet: the form and the first character at
// the printable corner, portrait and landscape (IPP's), by the program's
// route to the printer and by the form queue's; the copies asked for made
// once, and counted once in the server's page log; the road the report took
// in the server's log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CupsServerTest.h"
#include "PhysicalSheet.h"
#include "ReceivedJob.h"
#include "ReportOnSheet.h"

namespace {

constexpr int IPP_JOB_STOPPED = 6;
const std::string SERVER_DIR = LUMO_CUPSD_DIR;

std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The PostScript PPD an administrator gives a form queue: the printer's own
// (the server's simps, its margins set) with Lumo's line and the one that
// lets the printer's other jobs through, after the header line.
std::string PostScriptFormPpd()
{
    const std::string ppd = ReadFile(SERVER_DIR + "/server/ppd/simps.ppd");
    const size_t after = ppd.find('\n') + 1;
    return ppd.substr(0, after) +
           "*cupsFilter2: \"application/vnd.lumo-cups-pdf application/vnd.cups-postscript 0 pdftops\"\n"
           "*cupsFilter2: \"application/vnd.cups-postscript application/vnd.cups-postscript 0 -\"\n" +
           ppd.substr(after);
}

// A PCL printer's PPD (CUPS's sample LaserJet driver) with Lumo's raster
// line beside the driver's own.
std::string PclFormPpd(const std::string& strDriverPpd)
{
    const std::string driverLine = "*cupsFilter: \"application/vnd.cups-raster 50 rastertohp\"\n";
    const size_t at = strDriverPpd.find(driverLine);
    if (at == std::string::npos)
        return {};
    const size_t after = at + driverLine.size();
    return strDriverPpd.substr(0, after) + "*cupsFilter: \"application/vnd.lumo-cups-raster 50 rastertohp\"\n" +
           strDriverPpd.substr(after);
}

enum class KIND { Pdf, PwgRaster, AppleRaster, PostScript, Pcl };

std::string KindName(KIND kind)
{
    switch (kind) {
    case KIND::Pdf: return "Pdf";
    case KIND::PwgRaster: return "PwgRaster";
    case KIND::AppleRaster: return "AppleRaster";
    case KIND::PostScript: return "PostScript";
    case KIND::Pcl: return "Pcl";
    }
    return {};
}

SIMULATOR SimulatorOf(KIND kind)
{
    switch (kind) {
    case KIND::PwgRaster: return SIMULATOR::PwgRaster;
    case KIND::AppleRaster: return SIMULATOR::AppleRaster;
    case KIND::PostScript: return SIMULATOR::PostScript;
    default: return SIMULATOR::Pdf;
    }
}

// The server's driverless (or, for PostScript, the administrator's) queue on
// the printer: the program's road to it.
const char* PlainQueue(KIND kind)
{
    switch (kind) {
    case KIND::PwgRaster: return "simpwg";
    case KIND::AppleRaster: return "simurf";
    case KIND::PostScript: return "simps";
    default: return "sim";
    }
}

const char* FormQueueName(KIND kind)
{
    switch (kind) {
    case KIND::Pdf: return "fqpdf";
    case KIND::PwgRaster: return "fqpwg";
    case KIND::AppleRaster: return "fqurf";
    case KIND::PostScript: return "fqps";
    case KIND::Pcl: return "fqpcl";
    }
    return "";
}

// The filters that follow pdftopdf on the queue's road.
std::vector<std::string> FiltersAfterPdftopdf(KIND kind)
{
    switch (kind) {
    case KIND::Pdf: return {};
    case KIND::PwgRaster: return {"gstoraster"};
    case KIND::AppleRaster: return {"gstoraster", "rastertopwg"};
    case KIND::PostScript: return {"pdftops"};
    case KIND::Pcl: return {"gstoraster", "rastertohp"};
    }
    return {};
}

// The filters the server's log says it started for the job, in order.
std::vector<std::string> StartedFilters(int nJob)
{
    std::vector<std::string> filters;
    std::istringstream log(ReadFile(SERVER_DIR + "/log/error_log"));
    const std::regex started(R"(\[Job (\d+)\] Started filter .*/([^/ ]+) \(PID)");
    for (std::string line; std::getline(log, line);) {
        std::smatch m;
        if (std::regex_search(line, m, started) && std::stoi(m[1]) == nJob)
            filters.push_back(m[2]);
    }
    return filters;
}

// The sheets the server's page log counts for the job; -1 when it has no line.
int PageLogTotal(const std::string& strQueue, int nJob)
{
    std::istringstream log(ReadFile(SERVER_DIR + "/log/page_log"));
    const std::regex total("^" + strQueue + R"( \S+ (\d+) \[[^\]]*\] total (\d+) )");
    int nTotal = -1;
    for (std::string line; std::getline(log, line);) {
        std::smatch m;
        if (std::regex_search(line, m, total) && std::stoi(m[1]) == nJob)
            nTotal = std::stoi(m[2]);
    }
    return nTotal;
}

class FormQueueFormatsTest : public CupsServerTest {
protected:
    void SetUp() override
    {
        CupsServerTest::SetUp();
        const std::string form = PlacementForm();
        dir.Write("nero.bmp", form);
        std::ofstream(SERVER_DIR + "/forms/nero.bmp", std::ios::binary) << form;
        dir.Write("bolla.txt", PLACEMENT_REPORT);
        dir.Write("due.txt", "PRIMA PAGINA\r\n\fSECONDA PAGINA\r\n");
    }

    void TearDown() override
    {
        for (const std::string& queue : m_queues)
            RunTool({"lpadmin", "-x", queue});
        CupsServerTest::TearDown();
    }

    // The form queue on the printer of that kind, made as its administrator makes it.
    void MakeFormQueue(KIND kind)
    {
        const std::string queue = FormQueueName(kind);
        m_queues.push_back(queue);
        if (kind == KIND::PostScript || kind == KIND::Pcl) {
            std::string ppd = PostScriptFormPpd();
            std::string device = PrinterUri(SIMULATOR::PostScript);
            if (kind == KIND::Pcl) {
                // The driver's own PPD, as CUPS writes it for the queue.
                ASSERT_EQ(RunTool({"lpadmin", "-p", queue, "-v", "file:///dev/null", "-m",
                                   "drv:///sample.drv/laserjet.ppd"})
                              .nStatus,
                          0);
                for (int i = 0; i < 50 && ReadFile(SERVER_DIR + "/server/ppd/" + queue + ".ppd").empty(); ++i)
                    usleep(100000);
                ppd = PclFormPpd(ReadFile(SERVER_DIR + "/server/ppd/" + queue + ".ppd"));
                ASSERT_FALSE(ppd.empty()) << "the LaserJet driver's PPD has no raster line";
                device = "file://" + dir.Path() + "/pcl.prn";
            }
            const std::string path = dir.Write(queue + ".ppd", ppd);
            const ToolResult made = RunTool({"lpadmin", "-p", queue, "-E", "-v", device, "-P", path});
            ASSERT_EQ(made.nStatus, 0) << made.strOutput;
            return;
        }
        const ToolResult made = RunTool({LUMO_FORMQUEUE, queue, PrinterUri(SimulatorOf(kind))});
        ASSERT_EQ(made.nStatus, 0) << made.strOutput;
    }

    // lp on the queue; the server's job, once it has ended, completed.
    int Lp(const std::string& strQueue, const std::vector<std::string>& options, const std::string& strFile)
    {
        std::vector<std::string> command = {"lp", "-d", strQueue};
        command.insert(command.end(), options.begin(), options.end());
        command.push_back(dir.Path() + "/" + strFile);
        const ToolResult sent = RunTool(command);
        EXPECT_EQ(sent.nStatus, 0) << sent.strOutput;
        const int nJob = LastJob(strQueue.c_str());
        int state = 0;
        for (int i = 0; i < 600 && state < IPP_JOB_STOPPED; ++i) {
            state = JobState(strQueue.c_str(), nJob);
            if (state < IPP_JOB_STOPPED)
                usleep(100000);
        }
        EXPECT_EQ(state, 9) << "job " << nJob << " on " << strQueue << " did not complete";
        return nJob;
    }

    std::vector<std::string> m_queues;
};

// --- The report on the sheet, by the program's road and the form queue's.

struct PlacementCase {
    KIND kind;
    bool bFormQueue; // else the program, lumo /pt to the printer's queue
    const char* pszOrientation;
};

class FormQueuePlacementTest : public FormQueueFormatsTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(FormQueuePlacementTest, FormAndTextLandAtThePrintableCornerOfTheSheet)
{
    const PlacementCase& c = GetParam();
    const PlacementReference reference = LumoPdfReference(dir.Path(), c.pszOrientation);
    const SIMULATOR printer = SimulatorOf(c.kind);
    const int before = LastReceivedJobNumber(printer);
    const std::vector<std::string> words = PlacementWords(c.pszOrientation);
    if (c.bFormQueue) {
        MakeFormQueue(c.kind);
        std::string joined;
        for (const std::string& w : words)
            joined += (joined.empty() ? "" : " ") + w;
        Lp(FormQueueName(c.kind), {"-o", "lumo-options=\"" + joined + "\"", "-o", "media=A4"}, "bolla.txt");
    } else {
        ASSERT_EQ(RunTool({"lpoptions", "-p", PlainQueue(c.kind), "-o", "media=iso_a4_210x297mm"}).nStatus, 0);
        std::vector<std::string> argv = {LUMO_PROGRAM, "/pt", "bolla.txt", PlainQueue(c.kind)};
        argv.insert(argv.end(), words.begin(), words.end());
        const ProgramResult r = RunProgram(argv, dir.Path(), {"QT_QPA_PLATFORM=offscreen"});
        ASSERT_EQ(r.nStatus, 0) << r.strError;
    }
    const auto job = WaitForReceivedJob(before, 90, printer);
    ASSERT_TRUE(job) << "the printer received nothing";
    // PostScript carries its paper inside; the sheet read is the paper it asks for.
    if (c.kind != KIND::PostScript) {
        EXPECT_EQ(job->PaperSize(), "21000x29700");
    }
    const SheetReading reading = ReadPhysicalSheet(*job, 1, SHEET_DPI);
    ASSERT_TRUE(reading.sheet) << reading.strError;
    EXPECT_NEAR(reading.sheet->cyMm, 297, 1) << "not on A4: " << job->strDocument;
    ExpectPlacement(*reading.sheet, std::string(c.pszOrientation) == "L", reference,
                    reading.sheet->strRead + ", " + job->strDocument);
}

void PrintTo(const PlacementCase& c, std::ostream* os)
{
    *os << KindName(c.kind) << (c.bFormQueue ? " form queue " : " program ") << c.pszOrientation;
}

std::vector<PlacementCase> PlacementCases()
{
    std::vector<PlacementCase> cases;
    for (KIND kind : {KIND::PwgRaster, KIND::AppleRaster, KIND::PostScript})
        for (bool bFormQueue : {false, true})
            for (const char* o : {"P", "L"})
                cases.push_back({kind, bFormQueue, o});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Printers, FormQueuePlacementTest, ::testing::ValuesIn(PlacementCases()),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) {
                             return KindName(info.param.kind) + (info.param.bFormQueue ? "_FormQueue_" : "_Program_") +
                                    info.param.pszOrientation;
                         });

// --- Copies, made once and counted once, and the road the report took.

struct CopiesCase {
    KIND kind;
    bool bWord; // three copies by the copies word, else by lp -n 3
};

class FormQueueCopiesTest : public FormQueueFormatsTest, public ::testing::WithParamInterface<CopiesCase> {};

TEST_P(FormQueueCopiesTest, ThreeCopiesOfATwoPageReportAreSixSheets)
{
    const CopiesCase& c = GetParam();
    MakeFormQueue(c.kind);
    const std::string queue = FormQueueName(c.kind);
    const SIMULATOR printer = SimulatorOf(c.kind);
    const int before = c.kind == KIND::Pcl ? 0 : LastReceivedJobNumber(printer);
    const std::vector<std::string> options =
        c.bWord ? std::vector<std::string>{"-o", "lumo-options=\"3 P\""} : std::vector<std::string>{"-n", "3"};
    const int nJob = Lp(queue, options, "due.txt");

    std::vector<std::string> road = {"lumotopdf", "pdftopdf"};
    for (const std::string& filter : FiltersAfterPdftopdf(c.kind))
        road.push_back(filter);
    EXPECT_EQ(StartedFilters(nJob), road);
    EXPECT_EQ(PageLogTotal(queue, nJob), 6);
    if (c.kind == KIND::Pcl) {
        // A file, as the driver writes it for the printer: PCL.
        EXPECT_EQ(ReadFile(dir.Path() + "/pcl.prn").rfind("\x1b" "E", 0), 0u);
        return;
    }
    const auto job = WaitForReceivedJob(before, 90, printer);
    ASSERT_TRUE(job) << "the printer received nothing";
    const int nPages = ReceivedPages(*job);
    std::printf("%s, %s: %d pages received x copies %d; page log %d\n", KindName(c.kind).c_str(),
                c.bWord ? "copies word 3" : "lp -n 3", nPages, job->Copies(), PageLogTotal(queue, nJob));
    EXPECT_EQ(nPages * job->Copies(), 6) << nPages << " pages received, copies " << job->Copies() << ": "
                                         << job->strDocument;
}

void PrintTo(const CopiesCase& c, std::ostream* os)
{
    *os << KindName(c.kind) << (c.bWord ? " copies word" : " lp -n");
}

std::vector<CopiesCase> CopiesCases()
{
    std::vector<CopiesCase> cases;
    for (KIND kind : {KIND::Pdf, KIND::PwgRaster, KIND::AppleRaster, KIND::PostScript, KIND::Pcl})
        for (bool bWord : {false, true})
            cases.push_back({kind, bWord});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Printers, FormQueueCopiesTest, ::testing::ValuesIn(CopiesCases()),
                         [](const ::testing::TestParamInfo<CopiesCase>& info) {
                             return KindName(info.param.kind) + (info.param.bWord ? "_CopiesWord" : "_JobCopies");
                         });

} // namespace
