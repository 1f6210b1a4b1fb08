// The sink of a print server's filter: the PDF goes to an output stream (the
// filter's standard output) as it is made, with the job's copies inside it,
// and each page is counted for the server with a "PAGE: n copies" line on
// standard error. What is written cannot be taken back: a job abandoned
// midway leaves a PDF cut short, which the filter's exit status fails.
#pragma once

#include <memory>

#include "JobSink.h"

std::unique_ptr<CJobSink> AfxOpenFilterJobSink(int fdOutput, const JOBSETTINGS& job);
