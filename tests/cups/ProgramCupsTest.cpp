// The lumo program printing on the private CUPS server as a user runs it:
// the default destination for /p, the named queue for /pt, a job with its
// pages and copies, and an unknown queue refused.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "CupsServerTest.h"

namespace {

using ProgramCupsTest = CupsServerTest;

const std::string REPORT = "PRIMA PAGINA\r\n\fSECONDA PAGINA\r\n\fTERZA PAGINA\r\n";

struct Job {
    int id = 0;
    int copies = 0;
    std::string strMedia;
    std::string strOrientation;
};

// The newest job of a queue: its id, copies, paper and orientation; id 0 when none.
Job NewestJob(const std::string& strQueue)
{
    Job last;
    last.id = LastJob(strQueue.c_str());
    if (last.id == 0)
        return last;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/printers/" + strQueue;
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", last.id);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (ipp_attribute_t* attr = response ? ippFindAttribute(response, "copies", IPP_TAG_INTEGER) : nullptr)
        last.copies = ippGetInteger(attr, 0);
    if (ipp_attribute_t* attr = response ? ippFindAttribute(response, "media", IPP_TAG_ZERO) : nullptr)
        last.strMedia = ippGetString(attr, 0, nullptr) ? ippGetString(attr, 0, nullptr) : "";
    if (ipp_attribute_t* attr = response ? ippFindAttribute(response, "orientation-requested", IPP_TAG_ENUM) : nullptr)
        last.strOrientation = std::to_string(ippGetInteger(attr, 0));
    ippDelete(response);
    return last;
}

// The document the spooler kept for a job, as pdfinfo describes it.
std::string SpooledPdfInfo(int nJob)
{
    char spool[32];
    std::snprintf(spool, sizeof spool, "/spool/d%05d-001", nJob);
    return RunTool({"pdfinfo", std::string(LUMO_CUPSD_DIR) + spool}).strOutput;
}

ProgramResult RunLumoIn(const std::string& strDir, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{LUMO_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, strDir, {"QT_QPA_PLATFORM=offscreen"});
}

TEST_F(ProgramCupsTest, BatchPrintGoesToTheDefaultDestinationWithItsCopies)
{
    dir.Write("rapporto.txt", REPORT);
    ASSERT_EQ(RunTool({"lpoptions", "-d", "q1"}).nStatus, 0);
    const int nBefore = NewestJob("q1").id;
    const ProgramResult result = RunLumoIn(dir.Path(), {"/p", "rapporto.txt", "2", "P"});
    EXPECT_EQ(result.nStatus, 0) << result.strError;
    const Job job = NewestJob("q1");
    ASSERT_GT(job.id, nBefore) << "no job reached q1";
    ASSERT_TRUE(WaitForQueueEmpty("q1"));
    EXPECT_EQ(job.copies, 2);
    const std::string info = SpooledPdfInfo(job.id);
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
    // Nothing was written beside the text.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/rapporto.txt.pdf"));
}

TEST_F(ProgramCupsTest, PrintToPrintsOnTheNamedQueueAndMakesItTheDefault)
{
    dir.Write("rapporto.txt", REPORT);
    const int nBefore = NewestJob("q2").id;
    // The port word is the orientation word: landscape.
    const ProgramResult result = RunLumoIn(dir.Path(), {"/pt", "rapporto.txt", "q2", "lumo", "L"});
    EXPECT_EQ(result.nStatus, 0) << result.strError;
    const Job job = NewestJob("q2");
    ASSERT_GT(job.id, nBefore) << "no job reached q2";
    ASSERT_TRUE(WaitForQueueEmpty("q2"));
    // Landscape on the queue's own paper: wider than high.
    const std::string info = SpooledPdfInfo(job.id);
    const size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    double width = 0, height = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2) << info;
    EXPECT_GT(width, height) << info;
    EXPECT_EQ(LpstatDefault(), "q2");
    EXPECT_EQ(LpOptions("q2")["orientation-requested"], "4");
}

TEST_F(ProgramCupsTest, JobCarriesThePaperAndOrientationAsked)
{
    dir.Write("rapporto.txt", REPORT);
    // The queue's saved paper is A5; the job asks for landscape.
    ASSERT_EQ(RunTool({"lpoptions", "-d", "q1", "-o", "media=iso_a5_148x210mm"}).nStatus, 0);
    const int nBefore = NewestJob("q1").id;
    std::filesystem::remove(std::string(LUMO_CUPSD_DIR) + "/q1.prn");
    const ProgramResult result = RunLumoIn(dir.Path(), {"/p", "rapporto.txt", "1", "L"});
    EXPECT_EQ(result.nStatus, 0) << result.strError;
    // The job's number, as lp gives it.
    EXPECT_NE(result.strError.find("request id is q1-"), std::string::npos) << result.strError;
    const Job job = NewestJob("q1");
    ASSERT_GT(job.id, nBefore);
    ASSERT_TRUE(WaitForQueueEmpty("q1"));
    EXPECT_EQ(job.strMedia, "iso_a5_148x210mm");
    EXPECT_EQ(job.strOrientation, "4");
    EXPECT_NE(SpooledPdfInfo(job.id).find("595.276 x 419.528 pts"), std::string::npos) << SpooledPdfInfo(job.id);
    // The printer's output is on A5 paper.
    std::ifstream out(std::string(LUMO_CUPSD_DIR) + "/q1.prn", std::ios::binary);
    const std::string printed((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    EXPECT_NE(printed.find("%%PageBoundingBox: 0 0 420 595"), std::string::npos) << printed.substr(0, 400);
}

TEST_F(ProgramCupsTest, PrintToAnUnknownQueuePrintsNothing)
{
    dir.Write("rapporto.txt", REPORT);
    const int nBefore1 = NewestJob("q1").id;
    const int nBefore2 = NewestJob("q2").id;
    const ProgramResult result = RunLumoIn(dir.Path(), {"/pt", "rapporto.txt", "nessuna", "lumo", "P"});
    EXPECT_EQ(result.nStatus, 1);
    EXPECT_NE(result.strError.find("Lumo: Stampante errata: nessuna"), std::string::npos) << result.strError;
    EXPECT_NE(result.strError.find("Could not start print job."), std::string::npos) << result.strError;
    EXPECT_EQ(NewestJob("q1").id, nBefore1);
    EXPECT_EQ(NewestJob("q2").id, nBefore2);
}

} // namespace
