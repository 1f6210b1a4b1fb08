// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) during a
// run. Their handler only records the signal and wakes the message loop; the
// run takes it as a quit request. A job in progress is then abandoned after
// its page, the way every abandoned job goes (no temporary PDF left, the CUPS
// job cancelled), a waiting message loop ends, and once the run is cleaned up
// the program dies of the same signal, so that its caller sees why it ended.
// A signal ignored when the program started (nohup, a background job) stays
// ignored; the same signal a second time is not caught, so a run that does
// not end can still be stopped.
#pragma once

// The handlers, for the life of the object (one run at a time).
class CTermSignalHandlers {
public:
    // Installs the handlers; forgets a signal caught in an earlier run. With
    // a deadline (milliseconds), a run that has not ended that long after
    // its signal is ended by it at once, without its cleanup: for a run
    // that has none to do (a print server's filter, whose output is a
    // stream), so that a cancelled job never outlives its signal by more.
    explicit CTermSignalHandlers(int nDeadlineMs = 0);
    // Puts back what each signal did before.
    ~CTermSignalHandlers();
    CTermSignalHandlers(const CTermSignalHandlers&) = delete;
    CTermSignalHandlers& operator=(const CTermSignalHandlers&) = delete;
};

// The termination signal caught while the handlers were installed; 0 for none.
int AfxCaughtTermSignal();
// Lets a message loop hear of a termination signal: pfnWatcher is told of
// a descriptor that turns readable when one is caught, now and whenever
// handlers are installed, and of -1 when they go. A batch run has no loop:
// the quit check of its print loop, after every page, hears of the signal.
void AfxSetTermSignalWatcher(void (*pfnWatcher)(int fdWake));
// Empties that descriptor once the loop has woken.
void AfxDrainTermSignalWake();
// Ends the process by the termination signal caught, with the signal's own
// default action; returns at once when none was caught.
void AfxRaiseCaughtTermSignal();
