// The sink of a job to a CUPS queue: the job is created with the settings of
// the device mode, its one document (a PDF) streamed to the server as it is
// written, and cancelled when it is abandoned or fails on the way.
#pragma once

#include <memory>

#include "JobSink.h"

// Creates the job on job.strPrinter and opens its document; null, with the
// last error set to CUPS's own text after the printer's name, when the
// printer cannot be reached or does not take the job.
std::unique_ptr<CJobSink> AfxOpenCupsJobSink(const JOBSETTINGS& job);
