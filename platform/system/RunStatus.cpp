/*
 * One process-wide failure flag, kept until cleared, feeds the exit status.
 */
#include "RunStatus.h"

#include "QuitRequest.h"

namespace {

BOOL& Failed()
{
    static BOOL bFailed = FALSE;
    return bFailed;
}

} // namespace

void AfxRecordFailure()
{
    Failed() = TRUE;
}

BOOL AfxFailureRecorded()
{
    return Failed();
}

int AfxGetExitStatus()
{
    int nCode = 0;
    // A quit request with code 0 falls through, so a recorded failure still gives 1.
    if (AfxQuitPending(&nCode) && nCode != 0)
        return nCode;
    return Failed() ? 1 : 0;
}

void AfxClearRunStatus()
{
    Failed() = FALSE;
}
