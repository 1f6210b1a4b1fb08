#include "TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/MessageBox.h"
#include "platform/QuitRequest.h"

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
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

FifoWithoutWriter::FifoWithoutWriter(std::string path) : m_path(std::move(path))
{
    if (mkfifo(m_path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a FIFO");
    m_watch = std::thread([this] {
        using namespace std::chrono_literals;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_stop.wait_for(lock, 10s, [this] { return m_bStop; }))
            return;
        // A writer can open without waiting only while a reader has it open.
        while (!m_stop.wait_for(lock, 100ms, [this] { return m_bStop; })) {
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

ProgramResult RunProgram(const std::vector<std::string>& argv, const std::string& strDir,
                         const std::vector<std::string>& env, int nSeconds)
{
    char errPath[] = "/tmp/lumo-stderr-XXXXXX";
    const int errFd = mkstemp(errPath);
    if (errFd < 0)
        throw std::runtime_error("cannot make a file for standard error");
    const pid_t pid = fork();
    if (pid == 0) {
        const int nullFd = open("/dev/null", O_RDWR);
        dup2(nullFd, STDIN_FILENO);
        dup2(nullFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        if (chdir(strDir.c_str()) != 0)
            _exit(127);
        for (const std::string& var : env)
            putenv(const_cast<char*>(var.c_str()));
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    bool bKilled = false;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline && !bKilled) {
            kill(pid, SIGKILL);
            bKilled = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ProgramResult result;
    result.nStatus = !bKilled && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errPath, std::ios::binary);
    result.strError.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    close(errFd);
    unlink(errPath);
    return result;
}
