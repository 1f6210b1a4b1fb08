// Helpers shared by the tests: a private temporary folder, a record of the
// message boxes shown, a clean quit request.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/CString.h"

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Writes a file of these bytes into the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

// Records every message box shown while it lives, and clears the quit request
// before and after.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    const std::vector<std::pair<std::string, std::string>>& Boxes() const { return m_boxes; }
    std::vector<std::string> Texts() const;

private:
    std::vector<std::pair<std::string, std::string>> m_boxes;
};

struct ProgramResult {
    int nStatus = -1;     // the exit status; -1 when it did not exit (a signal, or killed after the time)
    std::string strError; // what it wrote on standard error
};

// Runs a program (argv[0] is its path) in folder strDir with this process's
// environment plus the given variables, standard input empty, and waits at
// most nSeconds for it before killing it.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& strDir,
                         const std::vector<std::string>& env = {}, int nSeconds = 60);
