#include "FilterStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The program refuses texts of 2 GiB or more: reading one byte past that is
// enough for it to say so, and keeps a pipe's copy bounded.
constexpr off_t MAX_COPIED_TEXT = (off_t{1} << 31) + 1;

const char* const NOT_REGULAR = "not a regular file (a FIFO, a device or a socket)";

// Why a file of this kind is no text: a folder, or anything but a regular file.
std::string KindRefused(const struct stat& st)
{
    return S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : NOT_REGULAR;
}

bool ClearNonBlocking(int fd)
{
    const int nFlags = ::fcntl(fd, F_GETFL);
    return nFlags >= 0 && ::fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK) == 0;
}

// The job's file. Its kind is looked at before it is opened to be read
// (opening a device may act, a FIFO's open waits for a writer); what is
// opened then must be that same regular file, whatever the name has come to
// lead to meanwhile.
CFd OpenJobFile(const char* pszFile, std::string& strWhy)
{
    struct stat seen {};
    {
        const CFd fdPath(::open(pszFile, O_PATH | O_CLOEXEC));
        if (fdPath.Get() < 0 || ::fstat(fdPath.Get(), &seen) != 0) {
            strWhy = std::strerror(errno);
            return CFd();
        }
    }
    if (!S_ISREG(seen.st_mode)) {
        strWhy = KindRefused(seen);
        return CFd();
    }
    CFd fd(::open(pszFile, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !ClearNonBlocking(fd.Get())) {
        strWhy = std::strerror(errno);
        return CFd();
    }
    if (!S_ISREG(st.st_mode) || st.st_dev != seen.st_dev || st.st_ino != seen.st_ino) {
        strWhy = S_ISREG(st.st_mode) ? "the file changed while it was opened" : KindRefused(st);
        return CFd();
    }
    return fd;
}

// The temporary folder, as the print server gives its filters one.
std::string TemporaryFolder()
{
    const char* pszFolder = std::getenv("TMPDIR");
    return pszFolder && *pszFolder ? pszFolder : "/tmp";
}

// A stream cannot be read twice: its bytes go into a file of the temporary
// folder that has no name (it goes when the job does), which the page
// reader reads as any other; the filter's memory does not grow with it.
CFd CopyIntoTemporaryFile(int fdFrom, std::string& strWhy)
{
    const std::string strFolder = TemporaryFolder();
    CFd fd(::open(strFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (fd.Get() < 0) {
        strWhy = "no file of its own in the temporary folder " + strFolder + ": " + std::strerror(errno);
        return CFd();
    }
    std::vector<char> buffer(1 << 16);
    off_t nTotal = 0;
    while (nTotal < MAX_COPIED_TEXT) {
        const auto nWant = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(buffer.size()), MAX_COPIED_TEXT - nTotal));
        const ssize_t n = ::read(fdFrom, buffer.data(), nWant);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            strWhy = std::strerror(errno);
            return CFd();
        }
        if (const int nError = AfxWriteAll(fd.Get(), buffer.data(), static_cast<size_t>(n))) {
            strWhy = "its copy in the temporary folder " + strFolder + ": " + std::strerror(nError);
            return CFd();
        }
        nTotal += n;
    }
    return fd;
}

// Standard input: a regular file as it is, a folder refused, anything else copied.
CFd OpenStandardInput(std::string& strWhy)
{
    CFd fd(::fcntl(0, F_DUPFD_CLOEXEC, 3));
    struct stat st {};
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
        strWhy = std::strerror(errno);
        return CFd();
    }
    if (S_ISDIR(st.st_mode)) {
        strWhy = std::strerror(EISDIR);
        return CFd();
    }
    if (S_ISREG(st.st_mode))
        return fd;
    return CopyIntoTemporaryFile(fd.Get(), strWhy);
}

} // namespace

CFilterStreams::~CFilterStreams()
{
    if (m_fdOutput >= 0)
        ::close(m_fdOutput);
}

bool CFilterStreams::Open(const char* pszFile, std::string& strError)
{
    m_fdOutput = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (m_fdOutput < 0 || ::dup2(2, 1) < 0) {
        strError = std::string("Standard output cannot be used: ") + std::strerror(errno);
        return false;
    }
    std::string strWhy;
    m_text = pszFile ? OpenJobFile(pszFile, strWhy) : OpenStandardInput(strWhy);
    if (m_text.Get() < 0) {
        strError = std::string("The text to print cannot be read: ") + (pszFile ? pszFile : "standard input") + ": " +
                   strWhy;
        return false;
    }
    return true;
}

CHeldFile CFilterStreams::HoldText(const std::string& strName)
{
    return CHeldFile(strName, std::move(m_text));
}
