// How the run went, for its exit status: 0 only when it did what was asked.
// Every failure the program reports, and every job it abandons, is counted.
#pragma once

#include "Types.h"

void AfxRecordFailure();
BOOL AfxFailureRecorded();
// The exit status: the quit request's code when it has one, else 1 after a
// failure, else 0.
int AfxGetExitStatus();
// Forgets the run's failures (a new run, or a test).
void AfxClearRunStatus();
