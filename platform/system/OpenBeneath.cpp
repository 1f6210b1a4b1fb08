#include "OpenBeneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if none comes.
constexpr int READ_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// A rename elsewhere while ".." is resolved makes the kernel refuse, to be
// asked again; a few times are enough for anything but a determined attack.
constexpr int RACE_RETRIES = 8;

} // namespace

CFd AfxOpenBeneath(int fdFolder, const char* pszName)
{
#ifdef SYS_openat2
    open_how how{};
    how.flags = READ_FLAGS;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int nTry = 0; nTry < RACE_RETRIES; ++nTry) {
        const long fd = ::syscall(SYS_openat2, fdFolder, pszName, &how, sizeof how);
        if (fd >= 0)
            return CFd(static_cast<int>(fd));
        if (errno == EINTR || errno == EAGAIN)
            continue;
        // A kernel before 5.6, or a sandbox that forbids the call.
        if (errno == ENOSYS || errno == EPERM)
            return AfxOpenNoFollow(fdFolder, pszName);
        return CFd();
    }
    return CFd();
#else
    return AfxOpenNoFollow(fdFolder, pszName);
#endif
}

CFd AfxOpenNoFollow(int fdFolder, const char* pszName)
{
    for (;;) {
        const int fd = ::openat(fdFolder, pszName, READ_FLAGS | O_NOFOLLOW);
        if (fd >= 0 || errno != EINTR)
            return CFd(fd);
    }
}
