// The sink of a print server's filter: the PDF goes to an output stream (the
// filter's standard output) as it is made, with the copies the filter makes
// inside it, and where the filter is the last of the queue's chain each page
// is counted for the server with a "PAGE: n copies" line on standard error.
// What is written cannot be taken back: a job abandoned midway leaves a PDF
// cut short, which the filter's exit status fails.
#pragma once

#include <memory>

#include "JobSink.h"

struct FILTERJOB;

std::unique_ptr<CJobSink> AfxOpenFilterJobSink(const FILTERJOB& filter, const JOBSETTINGS& job);
