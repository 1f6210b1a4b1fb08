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
#include "platform/Spooler.h"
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

// Waits up to half a minute for a queue to have no job left.
bool WaitForQueueEmpty(const std::string& strQueue);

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
