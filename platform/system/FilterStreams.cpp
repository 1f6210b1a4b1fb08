#include "FilterStreams.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "FileDescriptor.h"

namespace {

// The program refuses texts of 2 GiB or more: reading one byte past that is
// enough for it to say so, and keeps a pipe's copy bounded.
constexpr off_t MAX_COPIED_TEXT = (off_t{1} << 31) + 1;

// A pipe cannot be read twice: its bytes go into a file in memory, which the
// page reader opens by name like any other. Nothing touches the disk.
int CopyIntoMemory(int fdFrom)
{
    CFd fd(::memfd_create("lumo-text", MFD_CLOEXEC));
    if (fd.Get() < 0)
        return -1;
    std::vector<char> buffer(1 << 16);
    off_t nTotal = 0;
    while (nTotal < MAX_COPIED_TEXT) {
        const ssize_t n = ::read(fdFrom, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (AfxWriteAll(fd.Get(), buffer.data(), static_cast<size_t>(n)) != 0)
            return -1;
        nTotal += n;
    }
    return fd.Release();
}

// The text as a descriptor that can be opened again by name: a regular
// file as it is, anything else copied into memory.
int OpenText(const char* pszFile)
{
    CFd fdInput(pszFile ? ::open(pszFile, O_RDONLY | O_CLOEXEC) : ::fcntl(0, F_DUPFD_CLOEXEC, 3));
    if (fdInput.Get() < 0)
        return -1;
    struct stat st {};
    if (::fstat(fdInput.Get(), &st) != 0)
        return -1;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    if (S_ISREG(st.st_mode))
        return ::fcntl(fdInput.Get(), F_DUPFD_CLOEXEC, 3);
    return CopyIntoMemory(fdInput.Get());
}

} // namespace

CFilterStreams::~CFilterStreams()
{
    for (const int fd : {m_fdOutput, m_fdText})
        if (fd >= 0)
            ::close(fd);
}

bool CFilterStreams::Open(const char* pszFile, std::string& strError)
{
    m_fdOutput = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
    if (m_fdOutput < 0 || ::dup2(2, 1) < 0) {
        strError = std::string("Standard output cannot be used: ") + std::strerror(errno);
        return false;
    }
    m_fdText = OpenText(pszFile);
    if (m_fdText < 0) {
        strError = std::string("The text to print cannot be read: ") + (pszFile ? pszFile : "standard input") + ": " +
                   std::strerror(errno);
        return false;
    }
    return true;
}

std::string CFilterStreams::TextPath() const
{
    return "/proc/self/fd/" + std::to_string(m_fdText);
}
