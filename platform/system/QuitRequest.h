// The pending quit request: PostQuitMessage records it, the message loop (and
// the print loop after every page) looks for it. Its exit code becomes the
// program's exit status.
#pragma once

#include "Types.h"

void PostQuitMessage(int nExitCode);

// TRUE when a quit request is pending; its exit code goes to *pnExitCode. A
// termination signal caught since the run began is such a request.
BOOL AfxQuitPending(int* pnExitCode = nullptr);
// Forgets a pending request (a new run, or a test).
void AfxClearQuit();
// A message loop hears of every quit request: it ends once the work in hand
// returns. One listener at a time; null for none.
void AfxSetQuitListener(void (*pfnListener)(int nExitCode));
