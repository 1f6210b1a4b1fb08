#include "QuitRequest.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

struct QuitState {
    BOOL bPending = FALSE;
    int nExitCode = 0;
};

QuitState& State()
{
    static QuitState state;
    return state;
}

} // namespace

void PostQuitMessage(int nExitCode)
{
    // A failure reported earlier in the run keeps its non-zero status.
    if (!State().bPending || State().nExitCode == 0)
        State().nExitCode = nExitCode;
    State().bPending = TRUE;
    // A running message loop ends once the work in hand returns.
    if (QCoreApplication* pApp = QCoreApplication::instance())
        QMetaObject::invokeMethod(pApp, [] { QCoreApplication::exit(State().nExitCode); }, Qt::QueuedConnection);
}

BOOL AfxQuitPending(int* pnExitCode)
{
    if (pnExitCode)
        *pnExitCode = State().nExitCode;
    return State().bPending;
}

void AfxClearQuit()
{
    State() = QuitState{};
}
