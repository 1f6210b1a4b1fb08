// The lumo program printing to CUPS queues when things go wrong, run as a
// user runs it: the print server stopped before the job or while it is sent,
// and the program ended by a signal mid-job. Each ends with a message (or the
// signal) and a non-zero status; no job is reported as queued, none prints
// part of its document, and nothing is written in the printer's place.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CupsServerTest.h"
#include "FaultSupport.h"

namespace {

using ProgramFaultCupsTest = CupsServerTest;

// Long enough that a job stopped as soon as it is created is far from its end.
constexpr int LONG_REPORT_PAGES = 1000;
// Long enough that a job seen arriving at the server is still far from its
// end, however long a loaded machine takes to look: the printer asks the
// server nothing between pages, so the document streams at full speed.
constexpr int STREAMED_REPORT_PAGES = 10000;

bool Contains(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

// Whether a new job of q1, on the server of folder strServerDir, is under
// way: it exists, and a document has begun to arrive (cupsd writes a request
// body to a file named by its connection's number in hexadecimal, and names
// it after its job only once it has come whole).
bool DocumentArriving(const std::string& strServerDir, int nBefore)
{
    if (LastJob("q1") <= nBefore)
        return false;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(strServerDir + "/spool", error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 8 && name.find_first_not_of("0123456789abcdef") == std::string::npos &&
            entry.file_size(error) > 0 && !error)
            return true;
    }
    return false;
}

// The user's default is a queue of a server that has stopped. The job goes
// where the user said, and fails there: it is never written to a PDF file
// instead, and the message says that the server does not answer.
TEST_F(ProgramFaultCupsTest, ServerStoppedBeforeTheJob)
{
    CSecondServer server;
    ASSERT_EQ(server.Start().nStatus, 0) << server.Start().strOutput;
    server.Stop();
    dir.Write("rapporto.txt", MarkedReport("FERMO", 3));
    const std::string home = dir.Path() + "/casa";
    std::filesystem::create_directories(home + "/.cups");
    const std::vector<std::string> env{"CUPS_SERVER=" + server.Socket(), "HOME=" + home,
                                       "XDG_CONFIG_HOME=" + home + "/.config",
                                       "CUPS_SERVERROOT=" + home + "/client"};
    struct Case {
        const char* pszHow;
        std::string strSaved;           // the user's lpoptions
        std::vector<std::string> env;   // more of the environment
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"saved default", "Default q1\n", {}, {"/p", "rapporto.txt"}},
        {"LPDEST", "", {"LPDEST=q1"}, {"/p", "rapporto.txt"}},
        {"PRINTER", "", {"PRINTER=q1"}, {"/p", "rapporto.txt"}},
        {"named queue", "", {}, {"/pt", "rapporto.txt", "q1", "lumo", "P"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszHow);
        std::ofstream(home + "/.cups/lpoptions") << c.strSaved;
        std::vector<std::string> runEnv = env;
        runEnv.insert(runEnv.end(), c.env.begin(), c.env.end());
        std::vector<std::string> argv{LUMO_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProgramResult result = RunProgram(argv, dir.Path(), runEnv);
        EXPECT_EQ(result.nStatus, 1) << result.strError;
        EXPECT_TRUE(Contains(result.strError, "The printer \"q1\" cannot be used: the print server " + server.Socket() +
                                                  " does not answer"))
            << result.strError;
        EXPECT_FALSE(Contains(result.strError, "request id")) << result.strError;
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/rapporto.txt.pdf"));
    }
}

// The server stops while the document is on its way: the job fails with a
// message that says so, and nothing claims it was queued.
TEST_F(ProgramFaultCupsTest, ServerStoppedWhileTheJobIsSent)
{
    CSecondServer server;
    ASSERT_EQ(server.Start().nStatus, 0) << server.Start().strOutput;
    const ScopedCupsServer scoped(server.Socket());
    dir.Write("rapporto.txt", MarkedReport("INVIO", STREAMED_REPORT_PAGES));
    const std::string home = dir.Path() + "/casa";
    RunningProgram lumo({LUMO_PROGRAM, "/p", "rapporto.txt"}, dir.Path(),
                        {"CUPS_SERVER=" + server.Socket(), "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                         "CUPS_SERVERROOT=" + home + "/client", "LPDEST=q1"});
    ASSERT_TRUE(lumo.StopWhen([&] { return DocumentArriving(server.Folder(), 0); }));
    const int nJob = LastJob("q1");
    EXPECT_NE(JobState("q1", nJob), IPP_JSTATE_COMPLETED);
    server.Stop();
    lumo.Signal(SIGCONT);
    const ProgramResult result = lumo.Wait();
    EXPECT_EQ(result.nStatus, 1) << result.strError;
    EXPECT_TRUE(Contains(result.strError,
                         "Lumo: The job could not be sent to the printer \"q1\": the connection to the print "
                         "server was lost"))
        << result.strError;
    EXPECT_FALSE(Contains(result.strError, "request id")) << result.strError;
    EXPECT_FALSE(std::filesystem::exists(server.Path("q1.prn")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/rapporto.txt.pdf"));
}

// Ended by a signal mid-job, the program cancels its CUPS job, which then
// never prints part of its document, and dies of the signal.
TEST_F(ProgramFaultCupsTest, SignalMidJobCancelsTheJob)
{
    dir.Write("rapporto.txt", MarkedReport("SEGNALE", LONG_REPORT_PAGES));
    for (const int nSignal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(nSignal));
        const int nBefore = LastJob("q1");
        RunningProgram lumo({LUMO_PROGRAM, "/p", "rapporto.txt"}, dir.Path(), {"LPDEST=q1"});
        ASSERT_TRUE(lumo.StopWhen([nBefore] { return DocumentArriving(LUMO_CUPSD_DIR, nBefore); }));
        const int nJob = LastJob("q1");
        EXPECT_NE(JobState("q1", nJob), IPP_JSTATE_COMPLETED);
        lumo.Signal(nSignal);
        lumo.Signal(SIGCONT);
        const ProgramResult result = lumo.Wait();
        EXPECT_EQ(result.nSignal, nSignal) << "status " << result.nStatus << ": " << result.strError;
        EXPECT_FALSE(Contains(result.strError, "request id")) << result.strError;
        EXPECT_EQ(JobState("q1", nJob), IPP_JSTATE_CANCELED);
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/rapporto.txt.pdf"));
    }
    EXPECT_TRUE(WaitForQueueEmpty("q1"));
}

} // namespace
