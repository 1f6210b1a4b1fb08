/*
 * Runs the CUPS command-line tools as child processes and reads back what they print and save, so
 * that tests can compare the printer store with CUPS itself. SetUp first proves that the
 * environment points into the private server's directory, and only then deletes settings and
 * installs a system printer store, which TearDown replaces with the previous one. Job helpers ask
 * the server through libcups instead. A second server can be started by script, and a scoped
 * object points libcups at another server for a while.
 */
#include "CupsServerTest.h"

#include <cups/cups.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/system/CommandLine.h"
#include "platform/spool/SystemPrinterStore.h"

namespace {

// A queue some tests make the server's default; a server's default can only
// be cleared by deleting the queue.
constexpr char SERVER_DEFAULT_QUEUE[] = "q3";

bool StartsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

ToolResult RunTool(const std::vector<std::string>& args)
{
    ToolResult result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        // Both streams share one pipe, so error text ends up in strOutput too.
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails. _exit ends the child without running the test program's
        // exit handlers; 127 is the shell's status for a command not found.
        _exit(127);
    }
    // While the parent holds a write end, read never reports the end of the output.
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    // Drained before waitpid, since a child blocked on a full pipe would never exit.
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        result.strOutput.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.nStatus = WEXITSTATUS(status);
    return result;
}

// An unset variable and an empty one look the same to callers.
std::string CupsServerTest::Env(const char* pszName)
{
    const char* value = std::getenv(pszName);
    return value ? value : "";
}

void CupsServerTest::SetUp()
{
    // Never the machine's own server or the real user's settings.
    const std::string dirServer = LUMO_CUPSD_DIR;
    ASSERT_EQ(Env("CUPS_SERVER"), dirServer + "/cups.sock") << "run through ctest, which starts the private cupsd";
    ASSERT_TRUE(StartsWith(Env("CUPS_SERVERROOT"), dirServer + "/"));
    ASSERT_TRUE(StartsWith(Env("HOME"), dirServer + "/"));
    ASSERT_TRUE(StartsWith(Env("XDG_CONFIG_HOME"), dirServer + "/"));
    // CUPS tools take a default queue from LPDEST or PRINTER, which would hide the one under test.
    ASSERT_EQ(Env("LPDEST"), "");
    ASSERT_EQ(Env("PRINTER"), "");
    // gtest calls TearDown even after a fatal failure in SetUp. This flag keeps it from deleting a
    // queue on a server that was not proved private.
    m_bPrivateServer = true;

    std::filesystem::remove(Env("CUPS_SERVERROOT") + "/lpoptions");
    std::filesystem::remove(SavedFile());
    std::filesystem::remove_all(Env("XDG_CONFIG_HOME") + "/lumo");
    if (RunTool({"lpstat", "-v", SERVER_DEFAULT_QUEUE}).nStatus == 0)
        RunTool({"lpadmin", "-x", SERVER_DEFAULT_QUEUE});
    ASSERT_EQ(LpstatDefault(), "");
    m_previous = AfxSetPrinterStore(std::make_unique<CSystemPrinterStore>());
}

void CupsServerTest::TearDown()
{
    if (m_previous)
        AfxSetPrinterStore(std::move(m_previous));
    if (m_bPrivateServer && RunTool({"lpstat", "-v", SERVER_DEFAULT_QUEUE}).nStatus == 0)
        RunTool({"lpadmin", "-x", SERVER_DEFAULT_QUEUE});
}

std::map<std::string, std::string> CupsServerTest::LpOptions(const std::string& strQueue)
{
    const ToolResult r = RunTool({"lpoptions", "-p", strQueue});
    EXPECT_EQ(r.nStatus, 0) << r.strOutput;
    cups_option_t* options = nullptr;
    // Parses as CUPS does, including quoted values. The strings belong to the options array, so
    // they are copied before it is freed.
    const int n = cupsParseOptions(r.strOutput.c_str(), 0, &options);
    std::map<std::string, std::string> result;
    for (int i = 0; i < n; ++i)
        result[options[i].name] = options[i].value;
    cupsFreeOptions(n, options);
    return result;
}

std::string CupsServerTest::LpstatDefault()
{
    const ToolResult r = RunTool({"lpstat", "-d"});
    const std::string prefix = "system default destination: ";
    if (StartsWith(r.strOutput, prefix)) {
        std::string name = r.strOutput.substr(prefix.size());
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        return name;
    }
    EXPECT_TRUE(StartsWith(r.strOutput, "no system default destination")) << r.strOutput;
    return "";
}

std::string CupsServerTest::SavedFile()
{
    return Env("HOME") + "/.cups/lpoptions";
}

std::vector<std::string> CupsServerTest::SavedLines()
{
    std::vector<std::string> lines;
    std::ifstream in(SavedFile());
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::unique_ptr<CCartaView> CupsServerTest::ParseStep(const std::string& strRest)
{
    const std::string line = "lumo /px " + text + " " + strRest;
    AfxSetRawCommandLine(line.c_str());
    auto view = std::make_unique<CCartaView>();
    view->ReadJobOptions();
    return view;
}

void CupsServerTest::MakeServerDefaultQueue(const std::string& strQueue)
{
    // SetUp and TearDown delete only this queue, so a default under another name would outlast the
    // test.
    ASSERT_EQ(strQueue, SERVER_DEFAULT_QUEUE);
    const std::string uri = "file://" + std::string(LUMO_CUPSD_DIR) + "/" + strQueue + ".prn";
    ToolResult r = RunTool({"lpadmin", "-p", strQueue, "-E", "-v", uri, "-m", "drv:///sample.drv/generic.ppd"});
    ASSERT_EQ(r.nStatus, 0) << r.strOutput;
    r = RunTool({"lpadmin", "-d", strQueue});
    ASSERT_EQ(r.nStatus, 0) << r.strOutput;
}

// Polls ten times a second, so 3 seconds means 30 tries plus the time lpstat takes. Error text
// counts as output, so a failing lpstat does not pass for an empty queue.
bool WaitForQueueEmpty(const std::string& strQueue, int nSeconds)
{
    for (int i = 0; i < nSeconds * 10; ++i) {
        if (RunTool({"lpstat", "-o", strQueue}).strOutput.empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Returns 0 when there are no jobs or the request fails; a count of -1 skips the loop.
int LastJob(const char* pszQueue)
{
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, pszQueue, 0, CUPS_WHICHJOBS_ALL);
    int id = 0;
    for (int i = 0; i < n; ++i)
        id = std::max(id, jobs[i].id);
    cupsFreeJobs(n, jobs);
    return id;
}

std::string SpoolFile(const std::string& strServerDir, int nJob)
{
    char name[32];
    // Job 12 gives "/spool/d00012-001", the job's first document.
    std::snprintf(name, sizeof name, "/spool/d%05d-001", nJob);
    return strServerDir + name;
}

int JobState(const char* pszQueue, int nJob)
{
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, pszQueue, 0, CUPS_WHICHJOBS_ALL);
    // CUPS job states start at 3, so 0 can only mean that the job was not found.
    int state = 0;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id == nJob)
            state = jobs[i].state;
    cupsFreeJobs(n, jobs);
    return state;
}

CSecondServer::CSecondServer()
{
    m_start = RunTool({"bash", LUMO_CUPSD_SCRIPT, "start", m_dir.Path()});
}

// Runs stop again even if a test already called Stop.
CSecondServer::~CSecondServer()
{
    Stop();
}

void CSecondServer::Stop()
{
    RunTool({"bash", LUMO_CUPSD_SCRIPT, "stop", m_dir.Path()});
}

// The old name is saved before the body replaces it.
ScopedCupsServer::ScopedCupsServer(const std::string& strServer) : m_previous(cupsServer())
{
    cupsSetServer(strServer.c_str());
}

ScopedCupsServer::~ScopedCupsServer()
{
    cupsSetServer(m_previous.c_str());
}
