// A reader that goes away (a pipe closed early, a print server that cancels
// the job) makes the next write fail with EPIPE, which the writer reports
// like any failed write, instead of killing the program by SIGPIPE before
// it can say why or clean up.
#pragma once

// For the rest of the process.
void AfxIgnoreBrokenPipe();
