#include "TermSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "QuitRequest.h"

namespace {

constexpr int TERM_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int SIGNAL_COUNT = static_cast<int>(std::size(TERM_SIGNALS));

// What each signal did before the handlers, and whether ours is in place.
struct PreviousActions {
    struct sigaction actions[SIGNAL_COUNT];
    bool bInstalled[SIGNAL_COUNT] = {};
};

PreviousActions& Previous()
{
    static PreviousActions previous;
    return previous;
}

// Written by the handler, so nothing but a sig_atomic_t and a pipe.
volatile std::sig_atomic_t g_nCaught = 0;
int g_wakeRead = -1;
volatile int g_wakeWrite = -1;

// The message loop's watcher: told of the pipe's reading end, which turns
// readable when a signal is caught.
void (*g_pfnWatcher)(int) = nullptr;

// The deadline's timer, armed by the handler; its expiry (SIGALRM) ends the
// process by the signal caught.
bool g_bDeadline = false;
timer_t g_deadlineTimer{};
struct itimerspec g_deadline {};
struct sigaction g_previousAlarm {};

extern "C" void OnTermSignal(int nSignal)
{
    const int nSavedErrno = errno;
    if (g_nCaught == 0)
        g_nCaught = nSignal;
    if (g_wakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_wakeWrite, &byte, 1);
    }
    if (g_bDeadline)
        ::timer_settime(g_deadlineTimer, 0, &g_deadline, nullptr);
    errno = nSavedErrno;
}

extern "C" void OnDeadline(int)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(g_nCaught, &fallback, nullptr);
    ::raise(g_nCaught);
}

// Arms nothing yet: the timer is set going by the handler.
void MakeDeadline(int nDeadlineMs)
{
    struct sigaction action {};
    action.sa_handler = OnDeadline;
    sigemptyset(&action.sa_mask);
    struct sigevent event {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    if (::sigaction(SIGALRM, &action, &g_previousAlarm) != 0)
        return;
    if (::timer_create(CLOCK_MONOTONIC, &event, &g_deadlineTimer) != 0) {
        ::sigaction(SIGALRM, &g_previousAlarm, nullptr);
        return;
    }
    g_deadline = {};
    g_deadline.it_value.tv_sec = nDeadlineMs / 1000;
    g_deadline.it_value.tv_nsec = static_cast<long>(nDeadlineMs % 1000) * 1000000L;
    g_bDeadline = true;
}

void RemoveDeadline()
{
    if (!g_bDeadline)
        return;
    g_bDeadline = false;
    ::timer_delete(g_deadlineTimer);
    ::sigaction(SIGALRM, &g_previousAlarm, nullptr);
}

} // namespace

CTermSignalHandlers::CTermSignalHandlers(int nDeadlineMs)
{
    g_nCaught = 0;
    if (nDeadlineMs > 0)
        MakeDeadline(nDeadlineMs);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_wakeRead = fds[0];
        g_wakeWrite = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = OnTermSignal;
    // Once: a second signal has the default action. System calls go on after
    // the handler, so no code below sees EINTR because of it.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int nSignal : TERM_SIGNALS)
        sigaddset(&action.sa_mask, nSignal);
    PreviousActions& previous = Previous();
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        previous.bInstalled[i] = false;
        if (::sigaction(TERM_SIGNALS[i], nullptr, &previous.actions[i]) != 0 ||
            previous.actions[i].sa_handler == SIG_IGN)
            continue;
        previous.bInstalled[i] = ::sigaction(TERM_SIGNALS[i], &action, nullptr) == 0;
    }
    if (g_pfnWatcher)
        g_pfnWatcher(g_wakeRead);
}

CTermSignalHandlers::~CTermSignalHandlers()
{
    RemoveDeadline();
    PreviousActions& previous = Previous();
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        if (previous.bInstalled[i])
            ::sigaction(TERM_SIGNALS[i], &previous.actions[i], nullptr);
    if (g_pfnWatcher)
        g_pfnWatcher(-1);
    const int fdWrite = g_wakeWrite;
    g_wakeWrite = -1;
    if (fdWrite >= 0)
        ::close(fdWrite);
    if (g_wakeRead >= 0)
        ::close(g_wakeRead);
    g_wakeRead = -1;
}

int AfxCaughtTermSignal()
{
    return g_nCaught;
}

void AfxSetTermSignalWatcher(void (*pfnWatcher)(int fdWake))
{
    g_pfnWatcher = pfnWatcher;
    if (g_pfnWatcher && g_wakeRead >= 0)
        g_pfnWatcher(g_wakeRead);
}

void AfxDrainTermSignalWake()
{
    char buffer[16];
    while (g_wakeRead >= 0 && ::read(g_wakeRead, buffer, sizeof buffer) > 0) {
    }
}

void AfxRaiseCaughtTermSignal()
{
    const int nSignal = g_nCaught;
    if (nSignal == 0)
        return;
    ::signal(nSignal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, nSignal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(nSignal);
}
