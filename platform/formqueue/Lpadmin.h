// CUPS's own lpadmin, run as the administrator runs it.
#pragma once

#include <string>
#include <vector>

struct LpadminResult {
    bool bSucceeded = false;
    std::string strMessage; // what it said, without its name and its warning that drivers are deprecated
};

// Runs lpadmin (found on PATH, else in /usr/sbin) with these arguments and
// the environment of this process (CUPS_SERVER and the rest), and waits for it.
LpadminResult RunLpadmin(const std::vector<std::string>& args);
