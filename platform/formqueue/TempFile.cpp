/*
 * Writes a text to a new CUPS temporary file in the constructor and unlinks it in the destructor,
 * reporting failure through the error string.
 */
#include "TempFile.h"

#include <cups/cups.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

TempFile::TempFile(const std::string& strText)
{
    char path[1024];
    const int fd = cupsTempFd(path, sizeof path);
    if (fd < 0) {
        m_strError = std::strerror(errno);
        return;
    }
    m_strPath = path;
    std::size_t done = 0;
    while (done < strText.size()) {
        const ssize_t n = write(fd, strText.data() + done, strText.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A short write only moves done forward; a result of 0 sets no errno, so EIO stands for
        // it.
        if (n <= 0) {
            m_strError = std::strerror(n < 0 ? errno : EIO);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // close can report a late write error, but an earlier error is kept.
    if (close(fd) != 0 && m_strError.empty())
        m_strError = std::strerror(errno);
    m_bWritten = m_strError.empty();
}

TempFile::~TempFile()
{
    if (!m_strPath.empty())
        unlink(m_strPath.c_str());
}
