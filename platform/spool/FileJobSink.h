// The sink of the built-in PDF printer: the job's bytes go to a temporary file
// beside the output, which takes the output's name only when the job is
// finished, so that a failed job leaves no half-written PDF and never destroys
// the previous one.
#pragma once

#include <memory>
#include <string>

#include "JobSink.h"

// Opens the temporary file for the job's PDF (job.strOutput), which holds
// the job's copies (job.dm), collated; null, with the last error set, when
// there is no output path or the file cannot be made. Once finished, its
// receipt says where the PDF is and how many pages it holds
// ("Lumo PDF: /srv/rep/bolla.txt.pdf (2 pages)").
std::unique_ptr<CJobSink> AfxOpenFileJobSink(const JOBSETTINGS& job);
