#include "CFile.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HeldFiles.h"

namespace {

int CauseOf(int osError)
{
    switch (osError) {
    case ENOENT: return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return CFileException::badPath;
    case EACCES:
    case EPERM:
    case EISDIR: return CFileException::accessDenied;
    case EIO: return CFileException::hardIO;
    default: return CFileException::genericException;
    }
}

} // namespace

CString CFileException::GetErrorMessage() const
{
    return m_strReason.IsEmpty() ? CString(std::strerror(static_cast<int>(m_lOsError))) : m_strReason;
}

CFile::~CFile()
{
    Close();
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT /*nOpenFlags*/, CFileException* pError)
{
    Close();
    auto fail = [&](int osError, LPCSTR lpszReason = nullptr) {
        if (pError) {
            *pError = CFileException(CauseOf(osError), osError, lpszFileName ? lpszFileName : "");
            pError->m_strReason = lpszReason;
        }
        return FALSE;
    };
    if (!lpszFileName || !*lpszFileName)
        return fail(ENOENT);
    // A file held under this name is read, never what the name now leads to.
    // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if
    // none comes; the flag is cleared once the file is seen to be regular.
    int fd = AfxDuplicateHeldFile(lpszFileName);
    if (fd < 0 && errno != 0)
        return fail(errno);
    if (fd < 0)
        fd = ::open(lpszFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    // A folder, a FIFO or a device is not a file that can be read as text.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? fail(EISDIR) : fail(EACCES, "not a regular file (a FIFO, a device or a socket)");
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err);
    }
    m_fd = fd;
    m_pos = 0;
    m_strFileName = lpszFileName;
    return TRUE;
}

// The position is kept here and every read says where it reads (pread), so
// a seek costs no system call: the page reader seeks after every page.
UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (m_fd < 0)
        Throw(CFileException::genericException, EBADF);
    auto* p = static_cast<char*>(lpBuf);
    UINT nDone = 0;
    while (nDone < nCount) {
        const ssize_t n = ::pread(m_fd, p + nDone, nCount - nDone, static_cast<off_t>(m_pos + nDone));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Throw(CFileException::hardIO, errno);
        }
        if (n == 0)
            break;
        nDone += static_cast<UINT>(n);
    }
    m_pos += nDone;
    return nDone;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_fd < 0)
        Throw(CFileException::genericException, EBADF);
    LONGLONG base = 0;
    if (nFrom == current)
        base = static_cast<LONGLONG>(m_pos);
    else if (nFrom == end)
        base = static_cast<LONGLONG>(GetLength());
    if ((lOff < 0 && base + lOff < 0) || (lOff > 0 && base > std::numeric_limits<off_t>::max() - lOff))
        Throw(CFileException::badSeek, EINVAL);
    m_pos = static_cast<ULONGLONG>(base + lOff);
    return m_pos;
}

ULONGLONG CFile::GetLength() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        Throw(CFileException::genericException, m_fd < 0 ? EBADF : errno);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_strFileName.Empty();
}

void CFile::Throw(int cause, int osError) const
{
    throw CFileException(cause, osError, m_strFileName);
}
