#include "FileJobSink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "../system/FileDescriptor.h"
#include "PrinterNames.h"
#include "../system/SystemError.h"

namespace {

class CFileJobSink final : public CJobSink {
public:
    CFileJobSink(std::string strFinal, int nCopies) : m_strFinal(std::move(strFinal)), m_nCopies(nCopies) {}
    ~CFileJobSink() override { Abort(); }
    CFileJobSink(const CFileJobSink&) = delete;
    CFileJobSink& operator=(const CFileJobSink&) = delete;

    BOOL Create();
    BOOL Write(const void* pData, size_t nBytes) override;
    BOOL Finish() override;
    void Abort() override;
    std::string Receipt() const override;
    // No printer makes copies of a file: they are written into it.
    int DocumentCopies() const override { return m_nCopies; }
    void PageWritten(int nPage) override { m_nPages = nPage; }

private:
    BOOL Fail(const char* pszWhat, int nErrno);
    BOOL Closed() const;
    void Discard();

    std::string m_strFinal;
    std::string m_strTemp;
    int m_nCopies;
    int m_nPages = 0; // of one copy
    BOOL m_bFinished = FALSE;
    int m_fd = -1;
    // What every call tells once the job has ended: why it failed, or that it
    // was finished or abandoned.
    std::string m_strFailure;
};

std::string FolderOf(const std::string& strPath)
{
    const size_t slash = strPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : strPath.substr(0, slash);
}

std::string NameOf(const std::string& strPath)
{
    const size_t slash = strPath.rfind('/');
    return slash == std::string::npos ? strPath : strPath.substr(slash + 1);
}

BOOL CFileJobSink::Create()
{
    std::string pattern = FolderOf(m_strFinal) + "/." + NameOf(m_strFinal) + ".XXXXXX";
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0)
        return Fail("created", errno);
    m_strTemp = pattern;
    // mkstemp makes the file private; the finished PDF is the user's like
    // any file they create: 0666 less the umask (read back by setting it).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(m_fd, 0666 & ~mask) != 0)
        return Fail("created", errno);
    return TRUE;
}

BOOL CFileJobSink::Write(const void* pData, size_t nBytes)
{
    if (m_fd < 0)
        return Closed();
    if (const int nError = AfxWriteAll(m_fd, pData, nBytes))
        return Fail("written", nError);
    return TRUE;
}

BOOL CFileJobSink::Finish()
{
    if (m_fd < 0)
        return Closed();
    // The data reaches the disk before the name does: after a crash the
    // output is either the previous file or the whole new one.
    if (::fsync(m_fd) != 0)
        return Fail("written", errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return Fail("written", errno);
    if (std::rename(m_strTemp.c_str(), m_strFinal.c_str()) != 0)
        return Fail("written", errno);
    m_strTemp.clear();
    // The new name itself is made durable by syncing the folder; a folder
    // that cannot be synced (some file systems refuse) leaves the file in
    // place all the same, so that is no failure of the job.
    const int dir = ::open(FolderOf(m_strFinal).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    m_strFailure = "The PDF file has already been written: " + m_strFinal;
    m_bFinished = TRUE;
    return TRUE;
}

// Where the PDF is, as a user can find it from anywhere, and what it holds.
std::string CFileJobSink::Receipt() const
{
    if (!m_bFinished)
        return {};
    std::error_code error;
    std::string strPath = std::filesystem::absolute(m_strFinal, error).lexically_normal().string();
    if (error)
        strPath = m_strFinal;
    const long long nPages = static_cast<long long>(m_nPages) * m_nCopies;
    return std::string(LUMO_PDF_PRINTER) + ": " + strPath + " (" + std::to_string(nPages) +
           (nPages == 1 ? " page)" : " pages)");
}

void CFileJobSink::Abort()
{
    Discard();
    if (m_strFailure.empty())
        m_strFailure = "The PDF file was abandoned: " + m_strFinal;
}

// The job is lost: its temporary file goes at once, not when the sink ends,
// so that a full disk gets its space back.
BOOL CFileJobSink::Fail(const char* pszWhat, int nErrno)
{
    m_strFailure =
        std::string("The PDF file could not be ") + pszWhat + ": " + m_strFinal + ": " + std::strerror(nErrno);
    Discard();
    AfxSetLastError(ERROR_PRINT_SYSTEM, m_strFailure);
    return FALSE;
}

BOOL CFileJobSink::Closed() const
{
    AfxSetLastError(ERROR_PRINT_SYSTEM, m_strFailure);
    return FALSE;
}

void CFileJobSink::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_strTemp.empty())
        ::unlink(m_strTemp.c_str());
    m_strTemp.clear();
}

} // namespace

std::unique_ptr<CJobSink> AfxOpenFileJobSink(const JOBSETTINGS& job)
{
    if (job.strOutput.empty()) {
        AfxSetLastError(ERROR_INVALID_PARAMETER, "The PDF printer needs a file to write.");
        return nullptr;
    }
    const int nCopies = (job.dm.dmFields & DM_COPIES) && job.dm.dmCopies >= 1 ? job.dm.dmCopies : 1;
    auto sink = std::make_unique<CFileJobSink>(job.strOutput, nCopies);
    if (!sink->Create())
        return nullptr;
    return sink;
}
