#include "QuitRequest.h"

#include "TermSignals.h"

namespace {

// The exit status of a program ended by signal n is this plus n.
constexpr int SIGNAL_EXIT_BASE = 128;

struct QuitState {
    BOOL bPending = FALSE;
    int nExitCode = 0;
    BOOL bSignalTaken = FALSE;
};

QuitState& State()
{
    static QuitState state;
    return state;
}

void (*g_pfnQuitListener)(int) = nullptr;

} // namespace

void PostQuitMessage(int nExitCode)
{
    // A failure reported earlier in the run keeps its non-zero status.
    if (!State().bPending || State().nExitCode == 0)
        State().nExitCode = nExitCode;
    State().bPending = TRUE;
    if (g_pfnQuitListener)
        g_pfnQuitListener(State().nExitCode);
}

BOOL AfxQuitPending(int* pnExitCode)
{
    // A termination signal is a quit request that its handler could not post
    // itself; its status is the shell's for a program ended by that signal.
    if (const int nSignal = AfxCaughtTermSignal(); nSignal != 0 && !State().bSignalTaken) {
        State().bSignalTaken = TRUE;
        PostQuitMessage(SIGNAL_EXIT_BASE + nSignal);
    }
    if (pnExitCode)
        *pnExitCode = State().nExitCode;
    return State().bPending;
}

void AfxClearQuit()
{
    State() = QuitState{};
}

void AfxSetQuitListener(void (*pfnListener)(int nExitCode))
{
    g_pfnQuitListener = pfnListener;
}
