// The destinations saved in CUPS's lpoptions files, read the way libcups reads
// them (its line ends, comments and blanks): the system-wide file under
// CUPS's ServerRoot first, then the user's ~/.cups/lpoptions, whose lines win.
#pragma once

#include <string>
#include <vector>

struct SAVEDDEST {
    std::string strName;
    std::string strInstance; // empty: the destination itself
    std::string strOptions;  // the rest of the line, as cupsParseOptions takes it
    bool bDefault = false;   // a "Default" line
};

// Every "Dest" and "Default" line of both files, in reading order. A missing
// or unreadable file adds nothing.
std::vector<SAVEDDEST> AfxReadSavedDests();
