// The fixture of the tests that run against the private CUPS server that
// scripts/cups-test-server.sh starts (queues q1 and q2, no default), with the
// real lpoptions, lpstat and lpadmin as a user would run them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/spool/Spooler.h"
#include "view/CartaView.h"

struct ToolResult {
    int nStatus = -1; // the exit status, -1 when it did not exit normally
    std::string strOutput; // standard output and standard error together
};

// Runs a program found on PATH with these arguments and this process's
// environment, and waits for it.
ToolResult RunTool(const std::vector<std::string>& args);

// The newest job of the queue, 0 when it has none.
int LastJob(const char* pszQueue);

// Waits up to half a minute (or nSeconds) for a queue to have no job left.
bool WaitForQueueEmpty(const std::string& strQueue, int nSeconds = 30);

// Where a server keeps the (first) document of a job while it arrives and
// after it has printed, for a server whose folder is strServerDir.
std::string SpoolFile(const std::string& strServerDir, int nJob);

// The state of a job as its server holds it (IPP's job-state: 3 pending, 4
// held, 5 processing, 7 canceled, 9 completed ...); 0 when it has no such job.
int JobState(const char* pszQueue, int nJob);

// A private server of the test's own, in a folder of its own, started and
// stopped with the same script as the suite's.
class CSecondServer {
public:
    CSecondServer();
    ~CSecondServer();
    CSecondServer(const CSecondServer&) = delete;
    CSecondServer& operator=(const CSecondServer&) = delete;

    const ToolResult& Start() const { return m_start; }
    void Stop();
    std::string Socket() const { return m_dir.Path() + "/cups.sock"; }
    std::string Path(const std::string& name) const { return m_dir.Path() + "/" + name; }
    const std::string& Folder() const { return m_dir.Path(); }

private:
    TempDir m_dir;
    ToolResult m_start;
};

// Points this thread's CUPS calls at another server for the life of the object.
class ScopedCupsServer {
public:
    explicit ScopedCupsServer(const std::string& strServer);
    ~ScopedCupsServer();
    ScopedCupsServer(const ScopedCupsServer&) = delete;
    ScopedCupsServer& operator=(const ScopedCupsServer&) = delete;

private:
    std::string m_previous;
};

class CupsServerTest : public ::testing::Test {
protected:
    // Refuses to run unless the environment points at the private server,
    // then forgets every saved option, default and Lumo setting of earlier tests.
    void SetUp() override;
    void TearDown() override;

    // The options CUPS reports for a destination (lpoptions -p NAME).
    static std::map<std::string, std::string> LpOptions(const std::string& strQueue);
    // What lpstat -d says is the default destination; empty for none.
    static std::string LpstatDefault();
    // The lines of the user's lpoptions file, where CUPS saves them.
    static std::vector<std::string> SavedLines();
    static std::string SavedFile();
    // Runs the printer step as "lumo /px <text> <rest>" would.
    std::unique_ptr<CCartaView> ParseStep(const std::string& strRest);
    // Makes a third queue the server's own default (removed again after the test).
    static void MakeServerDefaultQueue(const std::string& strQueue);

    static std::string Env(const char* pszName);

    TempDir dir;
    std::string text = dir.Write("bolla.txt", "ABC\r\n");
    MessageLog log;

private:
    bool m_bPrivateServer = false; // the environment was checked: clean-up may run
    std::unique_ptr<CPrinterStore> m_previous;
};
