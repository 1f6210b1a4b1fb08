// Helpers shared by the tests: a private temporary folder, a record of the
// message boxes shown, a clean quit request.
#pragma once

#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system/CString.h"

// Sets an environment variable for the life of the object (a null value
// unsets it), and puts back what was there before.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Writes a file of these bytes into the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // Makes a folder (and its parents) inside the folder and returns its path.
    std::string Folder(const std::string& name) const;

private:
    std::string m_path;
};

// A FIFO with no writer, made at the path given. Opening it for reading
// without O_NONBLOCK waits for a writer for ever; so that such a test fails
// instead of hanging, a reader still waiting after some seconds is set free
// (a writer opens and closes at once) and Rescued() then says so.
class FifoWithoutWriter {
public:
    explicit FifoWithoutWriter(std::string path);
    ~FifoWithoutWriter();
    FifoWithoutWriter(const FifoWithoutWriter&) = delete;
    FifoWithoutWriter& operator=(const FifoWithoutWriter&) = delete;

    const std::string& Path() const { return m_path; }
    bool Rescued() const { return m_bRescued; }

private:
    std::string m_path;
    std::atomic<bool> m_bRescued{false};
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_bStop = false;
    std::thread m_watch;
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
    int nSignal = 0;      // the signal that ended it, SIGKILL when it was killed after the time; else 0
    long nMaxRssKb = 0;   // the most memory it held at once, in KiB
    std::string strError; // what it wrote on standard error
};

// A program started in folder strDir with this process's environment plus the
// given variables ("NAME" alone removes one), standard input empty, in a
// process group of its own, for a test that acts on it while it runs
// (signals it, stops it, changes its files). Killed with its group if still
// running when the object goes.
class RunningProgram {
public:
    RunningProgram(const std::vector<std::string>& argv, const std::string& strDir,
                   const std::vector<std::string>& env = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    int Pid() const { return m_pid; }
    // Sends a signal; false once the program has been waited for.
    bool Signal(int nSignal) const;
    // Whether it has ended (it is waited for only by Wait).
    bool HasEnded() const;
    // Waits up to nSeconds for it to sit waiting for its user: asleep, its
    // processor time unchanged for half a second. False when it never did.
    bool WaitUntilIdle(int nSeconds = 30) const;
    // Runs bUnderWay every millisecond until it is true, then stops the
    // program (SIGSTOP): what bUnderWay saw cannot change until SIGCONT.
    // False when the program ended first or nSeconds went by.
    bool StopWhen(const std::function<bool()>& bUnderWay, int nSeconds = 60) const;
    // Waits at most nSeconds for it to end, then kills it.
    ProgramResult Wait(int nSeconds = 60);

private:
    int m_pid = -1;
    int m_errFd = -1;
    std::string m_strErrPath;
};

// Runs a program (argv[0] is its path) as RunningProgram starts it, and waits
// at most nSeconds for it before killing it.
ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& strDir,
                         const std::vector<std::string>& env = {}, int nSeconds = 60);
