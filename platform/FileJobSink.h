// The sink of the built-in PDF printer: the job's bytes go to a temporary file
// beside the output, which takes the output's name only when the job is
// finished, so that a failed job leaves no half-written PDF and never destroys
// the previous one.
#pragma once

#include <memory>
#include <string>

#include "JobSink.h"

// Opens the temporary file for the PDF strOutput; null, with the last error
// set, when there is no output path or the file cannot be made.
std::unique_ptr<CJobSink> AfxOpenFileJobSink(const std::string& strOutput);
