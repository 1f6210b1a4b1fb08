// How a call to the print server waits. A batch job waits as CUPS waits; a
// job started from a window keeps its windows alive meanwhile, lets the user
// give up, and stops waiting after a time the user is told of.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "../system/Types.h"

enum class SERVERCALL { Answered, Abandoned, TimedOut };

class CServerWait;

// Runs call, which talks to the print server for a job on strPrinter.
// Without a wait on this thread it runs here and returns Answered. With one,
// it runs on a thread of its own while this thread calls the wait; when the
// user gives up (Abandoned) or the server has not answered in time (TimedOut)
// it is left to end on its own, so everything it needs and makes it must own,
// and undo what it made when it ends. Both set the last error to say why.
SERVERCALL AfxCallServer(const std::string& strPrinter, std::function<void()> call);

class CServerWait {
public:
    virtual ~CServerWait() = default;
    // Runs on the waiting thread, at once and then every few hundredths of a
    // second until the server has answered; FALSE once the user gives up.
    virtual BOOL KeepWaiting() = 0;

    // Once a wait has given up, later calls with it give up at once: the time
    // counts from its first call.
    BOOL HasGivenUp() const { return m_end != SERVERCALL::Answered; }

private:
    friend SERVERCALL AfxCallServer(const std::string& strPrinter, std::function<void()> call);
    SERVERCALL m_end = SERVERCALL::Answered;
    BOOL m_bStarted = FALSE;
    std::chrono::steady_clock::time_point m_deadline{};
    std::chrono::milliseconds m_limit{};
};

// While it lives, the calling thread's calls to the print server wait with wait.
class CServerWaitScope {
public:
    explicit CServerWaitScope(CServerWait& wait);
    ~CServerWaitScope();
    CServerWaitScope(const CServerWaitScope&) = delete;
    CServerWaitScope& operator=(const CServerWaitScope&) = delete;

private:
    CServerWait* m_pOuter;
};
