// Lumo as a CUPS filter. Every job goes into "Lumo PDF", whose settings live
// in memory only (no configuration file is read or written, no print server
// asked), and its PDF goes to one stream, the filter's standard output: the
// copies of the copies word inside it, the job's own copies left to what
// follows, and a "PAGE:" line per page where the filter is the last of the
// queue's chain. Messages become CUPS's "ERROR:", "WARNING:" and "INFO:"
// lines on standard error.
#pragma once

#include <string>

#include "../system/DevMode.h"
#include "PpdSheets.h"

struct FILTERJOB {
    int fdOutput = -1;     // where the PDF goes
    std::string strTitle;  // the print server's title of the job
    DEVMODEA dm{};         // "Lumo PDF"'s settings for the run
    CPpdSheets sheets;     // the queue's sheets: the grid starts at their printable area's corner
    bool bCopiesAfter = false; // the job's copies are made after the filter: the PDF holds one
    bool bCountPages = true;   // the filter's "PAGE:" lines are the server's count of the sheets
};

// The program is the filter on this job while the object lives, and a
// desktop program's printers and messages are back after it. The job's
// sheets move into the printer store (a PPD may name hundreds of
// thousands): the job kept has none.
class CFilterMode {
public:
    explicit CFilterMode(FILTERJOB job);
    ~CFilterMode();
    CFilterMode(const CFilterMode&) = delete;
    CFilterMode& operator=(const CFilterMode&) = delete;
};
// The filter's job, or null when the program is not a filter.
const FILTERJOB* AfxGetFilterJob();
