#include "ServerWait.h"

#include <cups/cups.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "../system/SystemError.h"

namespace {

// How often the waiting thread runs its wait (repaints, the Cancel button).
constexpr std::chrono::milliseconds WAIT_STEP{20};
// How long a call may keep a window waiting.
constexpr std::chrono::milliseconds SERVER_WAIT_LIMIT{30000};

thread_local CServerWait* t_pWait = nullptr;
std::atomic<long long> g_nLimitMsec{SERVER_WAIT_LIMIT.count()};

// A call running on its own thread. The waiting thread and the call share
// only this, behind its lock; the call's own results travel in what the
// caller's function owns, read once bAnswered is seen.
struct RUNNINGCALL {
    std::mutex mutex;
    std::condition_variable answered;
    bool bAnswered = false;
    std::function<void()> call;
};

std::string SecondsText(std::chrono::milliseconds limit)
{
    const long long nSeconds = std::max<long long>(1, (limit.count() + 999) / 1000);
    return nSeconds == 1 ? "1 secondo" : std::to_string(nSeconds) + " secondi";
}

void SetEndText(const std::string& strPrinter, SERVERCALL end, std::chrono::milliseconds limit)
{
    if (end == SERVERCALL::Abandoned) {
        AfxSetLastError(ERROR_PRINT_SYSTEM, "The print job to \"" + strPrinter + "\" was abandoned.");
        return;
    }
    const char* pszServer = cupsServer();
    AfxSetLastError(ERROR_PRINT_SYSTEM, "La stampante \"" + strPrinter + "\" non risponde: il server di stampa " +
                                            (pszServer && *pszServer ? pszServer : "CUPS") + " non ha risposto in " +
                                            SecondsText(limit) + ".");
}

} // namespace

// Declared for the tests in Testing.h, which the product never includes.
std::chrono::milliseconds AfxSetServerWaitLimit(std::chrono::milliseconds limit)
{
    return std::chrono::milliseconds(g_nLimitMsec.exchange(limit.count()));
}

CServerWaitScope::CServerWaitScope(CServerWait& wait) : m_pOuter(t_pWait)
{
    t_pWait = &wait;
}

CServerWaitScope::~CServerWaitScope()
{
    t_pWait = m_pOuter;
}

SERVERCALL AfxCallServer(const std::string& strPrinter, std::function<void()> call)
{
    CServerWait* pWait = t_pWait;
    if (!pWait) {
        call();
        return SERVERCALL::Answered;
    }
    if (pWait->HasGivenUp()) {
        SetEndText(strPrinter, pWait->m_end, pWait->m_limit);
        return pWait->m_end;
    }
    if (!pWait->m_bStarted) {
        pWait->m_bStarted = TRUE;
        pWait->m_limit = std::chrono::milliseconds(g_nLimitMsec.load());
        pWait->m_deadline = std::chrono::steady_clock::now() + pWait->m_limit;
    }

    auto running = std::make_shared<RUNNINGCALL>();
    running->call = std::move(call);
    std::thread([running] {
        running->call();
        // What the call owns goes here, on its own thread: undone if the
        // waiting thread has left it.
        running->call = nullptr;
        const std::lock_guard<std::mutex> lock(running->mutex);
        running->bAnswered = true;
        running->answered.notify_one();
    }).detach();

    for (;;) {
        if (!pWait->KeepWaiting()) {
            pWait->m_end = SERVERCALL::Abandoned;
            break;
        }
        std::unique_lock<std::mutex> lock(running->mutex);
        if (running->answered.wait_for(lock, WAIT_STEP, [&] { return running->bAnswered; }))
            return SERVERCALL::Answered;
        if (std::chrono::steady_clock::now() >= pWait->m_deadline) {
            pWait->m_end = SERVERCALL::TimedOut;
            break;
        }
    }
    SetEndText(strPrinter, pWait->m_end, pWait->m_limit);
    return pWait->m_end;
}
