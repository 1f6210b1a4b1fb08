// A file descriptor owned by one object, and writes that go on until every
// byte is written.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

// An open file descriptor, closed when it goes out of scope.
class CFd {
public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    CFd(CFd&& other) noexcept : m_fd(other.Release()) {}
    CFd& operator=(CFd&& other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = other.Release();
        }
        return *this;
    }

    int Get() const { return m_fd; }
    // Closes now, to see the error a late write reports there.
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    // Gives the descriptor up to the caller.
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Writes all nBytes, across short writes and interrupted calls; 0, or the
// errno of the write that failed.
inline int AfxWriteAll(int fd, const void* pData, size_t nBytes)
{
    const char* p = static_cast<const char*>(pData);
    while (nBytes > 0) {
        const ssize_t n = ::write(fd, p, nBytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing would never end the loop.
            if (n == 0)
                errno = EIO;
            return errno;
        }
        p += n;
        nBytes -= static_cast<size_t>(n);
    }
    return 0;
}
