/*
 * Implements test helpers that take something from the system and give it back when they go: a
 * folder, a FIFO with a watching thread, the message observer and a child process. The child's
 * life is the longest path: the constructor forks and execs it with standard error sent to a
 * temporary file, the const methods look at it or signal it without reaping it, and Wait reaps it
 * and reads that file. Once Wait has run, the stored pid is -1 and the other methods treat the
 * program as ended.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/framework/Testing.h"
#include "platform/system/QuitRequest.h"

TempDir::TempDir()
{
    // mkdtemp replaces the six X's in place, so the same string holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The overload with an error code reports a failed removal there instead of throwing out of a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const
{
    const std::string path = m_path + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string TempDir::Folder(const std::string& name) const
{
    const std::string path = m_path + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

FifoWithoutWriter::FifoWithoutWriter(std::string path) : m_path(std::move(path))
{
    if (mkfifo(m_path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a FIFO");
    m_watch = std::thread([this] {
        using namespace std::chrono_literals;
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is tested before sleeping too, so a stop set before this thread got here
        // ends it at once instead of after ten seconds.
        if (m_stop.wait_for(lock, 10s, [this] { return m_bStop; }))
            return;
        // A writer can open without waiting only while a reader has it open.
        while (!m_stop.wait_for(lock, 100ms, [this] { return m_bStop; })) {
            // With O_NONBLOCK this open fails while no reader has the FIFO open. When it succeeds
            // a reader was there, and the close that follows gives it end of file.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                m_bRescued = true;
            }
        }
    });
}

FifoWithoutWriter::~FifoWithoutWriter()
{
    {
        // Set under the mutex, so the change cannot fall between the watcher's test of the flag
        // and its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_stop.notify_all();
    m_watch.join();
    ::unlink(m_path.c_str());
}

MessageLog::MessageLog()
{
    AfxClearQuit();
    AfxSetMessageObserver([this](const CString& caption, const CString& text) {
        m_boxes.emplace_back(caption.str(), text.str());
    });
}

MessageLog::~MessageLog()
{
    // The observer holds a pointer to this object and must be gone before the object is.
    AfxSetMessageObserver(nullptr);
    AfxClearQuit();
}

std::vector<std::string> MessageLog::Texts() const
{
    std::vector<std::string> texts;
    for (const auto& box : m_boxes)
        texts.push_back(box.second);
    return texts;
}

RunningProgram::RunningProgram(const std::vector<std::string>& argv, const std::string& strDir,
                               const std::vector<std::string>& env)
{
    char errPath[] = "/tmp/lumo-stderr-XXXXXX";
    // Opened before the fork so that the child inherits the descriptor; the parent later reads the
    // file by its path.
    m_errFd = mkstemp(errPath);
    if (m_errFd < 0)
        throw std::runtime_error("cannot make a file for standard error");
    m_strErrPath = errPath;
    m_pid = fork();
    if (m_pid == 0) {
        // A group of its own, so that whatever it starts goes with it.
        setpgid(0, 0);
        const int nullFd = open("/dev/null", O_RDWR);
        dup2(nullFd, STDIN_FILENO);
        dup2(nullFd, STDOUT_FILENO);
        dup2(m_errFd, STDERR_FILENO);
        // _exit ends the child without running the exit handlers or flushing the buffers it copied
        // from the test process. A failed chdir or exec shows as status 127.
        if (chdir(strDir.c_str()) != 0)
            _exit(127);
        // putenv keeps the pointer rather than a copy, which holds here because env lives until
        // execv replaces the process.
        for (const std::string& var : env)
            putenv(const_cast<char*>(var.c_str()));
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
}

RunningProgram::~RunningProgram()
{
    if (m_pid > 0) {
        // A negative pid addresses the whole group. The second kill covers a child that has not
        // yet reached setpgid and so has no group of its own.
        kill(-m_pid, SIGKILL);
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    close(m_errFd);
    unlink(m_strErrPath.c_str());
}

bool RunningProgram::Signal(int nSignal) const
{
    return m_pid > 0 && kill(m_pid, nSignal) == 0;
}

bool RunningProgram::HasEnded() const
{
    if (m_pid <= 0)
        return true;
    siginfo_t info{};
    // WNOWAIT leaves the child to be reaped by Wait. While it still runs waitid also returns 0,
    // but si_pid stays 0, hence the comparison.
    return waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid;
}

bool RunningProgram::WaitUntilIdle(int nSeconds) const
{
    using namespace std::chrono_literals;
    const std::string statPath = "/proc/" + std::to_string(m_pid) + "/stat";
    // The state, then user and system time: fields 3, 14 and 15.
    auto sample = [&statPath](char& state) {
        std::ifstream in(statPath);
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The program name stands in parentheses and may itself hold spaces or a ')', so the
        // fields are counted from the last one.
        const size_t name = stat.rfind(')');
        if (name == std::string::npos)
            return std::string();
        std::istringstream fields(stat.substr(name + 2));
        std::string field, times;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 3)
                state = field[0];
            if (i >= 14)
                times += field + " ";
        }
        return times;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    std::string last;
    int nQuiet = 0;
    while (std::chrono::steady_clock::now() < deadline && !HasEnded()) {
        char state = '?';
        const std::string times = sample(state);
        // The first sample has nothing to match and counts 0; five equal ones after it, 100 ms
        // apart, make the half second. An unreadable stat file leaves the state at '?', which
        // resets the count.
        nQuiet = state == 'S' && times == last ? nQuiet + 1 : 0;
        if (nQuiet >= 5)
            return true;
        last = times;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

bool RunningProgram::StopWhen(const std::function<bool()>& bUnderWay, int nSeconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (std::chrono::steady_clock::now() < deadline && !HasEnded()) {
        if (bUnderWay())
            return Signal(SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

ProgramResult RunningProgram::Wait(int nSeconds)
{
    ProgramResult result;
    if (m_pid <= 0)
        return result;
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    bool bKilled = false;
    // 0 means still running. After the kill the loop goes on until the child is reaped, which also
    // fills in its resource usage.
    while (wait4(m_pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline && !bKilled) {
            // A stopped program is killed all the same, with its group.
            kill(-m_pid, SIGKILL);
            kill(m_pid, SIGKILL);
            bKilled = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The system may give a reaped pid to another process, so neither Signal nor the destructor
    // may use it again.
    m_pid = -1;
    // An exit with 3 gives status 3 and signal 0; a death by SIGSEGV gives -1 and SIGSEGV; a kill
    // for time gives -1 and SIGKILL.
    result.nStatus = !bKilled && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.nSignal = bKilled ? SIGKILL : WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.nMaxRssKb = usage.ru_maxrss;
    std::ifstream in(m_strErrPath, std::ios::binary);
    result.strError.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& strDir,
                         const std::vector<std::string>& env, int nSeconds)
{
    // The temporary lives to the end of this statement, so Wait has read the error file before the
    // destructor removes it.
    return RunningProgram(argv, strDir, env).Wait(nSeconds);
}
