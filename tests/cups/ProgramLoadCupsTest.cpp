// Many runs of lumo at once, each printing a report of its own to the same
// queue of the private server: every job is queued, printed whole with its
// own pages, and none is lost or mixed with another.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CupsServerTest.h"
#include "FaultSupport.h"

namespace {

using ProgramLoadCupsTest = CupsServerTest;

constexpr int RUNS = 50;
// How long the server may take to print them all.
constexpr int PRINT_SECONDS = 600;

std::string Marker(int nRun)
{
    char marker[16];
    std::snprintf(marker, sizeof marker, "LAVORO%02d", nRun);
    return marker;
}

// The job number in lp's receipt ("request id is q1-42 (1 file(s))"); 0 for none.
int ReceiptJob(const std::string& strError)
{
    const std::string prefix = "request id is q1-";
    const size_t at = strError.find(prefix);
    return at == std::string::npos ? 0 : std::atoi(strError.c_str() + at + prefix.size());
}

// What the server's page log says each job printed: its title and its number
// of pages ("q1 root 42 [date] total 7 - localhost job07.txt ...").
std::map<int, std::pair<std::string, int>> PageLog()
{
    std::map<int, std::pair<std::string, int>> jobs;
    std::ifstream in(std::string(LUMO_CUPSD_DIR) + "/log/page_log");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string queue, user, day, zone, total, billing, host, title;
        int nJob = 0, nPages = 0;
        if (fields >> queue >> user >> nJob >> day >> zone >> total >> nPages >> billing >> host >> title &&
            queue == "q1" && total == "total")
            jobs[nJob] = {title, nPages};
    }
    return jobs;
}

TEST_F(ProgramLoadCupsTest, FiftyJobsAtOnceAllPrintWhole)
{
    // Run i prints report i: i pages, every line marked with i.
    std::vector<std::unique_ptr<RunningProgram>> runs;
    for (int i = 1; i <= RUNS; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "job%02d.txt", i);
        dir.Write(name, MarkedReport(Marker(i), i, 1));
        runs.push_back(std::make_unique<RunningProgram>(std::vector<std::string>{LUMO_PROGRAM, "/p", name},
                                                        dir.Path(), std::vector<std::string>{"LPDEST=q1"}));
    }
    std::map<int, int> jobOfRun;
    std::set<int> jobs;
    for (int i = 1; i <= RUNS; ++i) {
        const ProgramResult result = runs[static_cast<size_t>(i - 1)]->Wait(300);
        EXPECT_EQ(result.nStatus, 0) << i << ": " << result.strError;
        jobOfRun[i] = ReceiptJob(result.strError);
        EXPECT_GT(jobOfRun[i], 0) << i << ": " << result.strError;
        jobs.insert(jobOfRun[i]);
    }
    EXPECT_EQ(jobs.size(), static_cast<size_t>(RUNS)) << "two runs were told the same job";
    ASSERT_TRUE(WaitForQueueEmpty("q1", PRINT_SECONDS));

    const auto printed = PageLog();
    for (int i = 1; i <= RUNS; ++i) {
        SCOPED_TRACE("run " + std::to_string(i) + ", job " + std::to_string(jobOfRun[i]));
        const int nJob = jobOfRun[i];
        EXPECT_EQ(JobState("q1", nJob), IPP_JSTATE_COMPLETED);
        // The printer printed the job's own pages...
        const auto it = printed.find(nJob);
        ASSERT_NE(it, printed.end()) << "not in the page log";
        char name[16];
        std::snprintf(name, sizeof name, "job%02d.txt", i);
        EXPECT_EQ(it->second.first, name);
        EXPECT_EQ(it->second.second, i);
        // ...from the run's own document, and no other run's.
        const std::string document = SpoolFile(LUMO_CUPSD_DIR, nJob);
        EXPECT_EQ(PdfPageCount(document), i);
        const std::string text = PdfText(document);
        EXPECT_NE(text.find(Marker(i) + " PAGINA " + std::to_string(i) + " RIGA 1"), std::string::npos) << text;
        for (size_t at = text.find("LAVORO"); at != std::string::npos; at = text.find("LAVORO", at + 1))
            EXPECT_EQ(text.compare(at, 8, Marker(i)), 0) << text.substr(at, 20);
    }
}

} // namespace
