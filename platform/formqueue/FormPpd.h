// The printer's own PPD made into a form queue's: Lumo's filter for text.
#pragma once

#include <string>

// strPpd with Lumo's filter line among its filters (after the last
// *cupsFilter2 line, else after the header line).
std::string AddLumoFilter(const std::string& strPpd);
