// The printer's own PPD made into a form queue's: Lumo's filter for text.
#pragma once

#include <string>

// The line that sends every text job through lumotopdf to the printer's PDF.
extern const char* const g_pszLumoFilterLine;

// strPpd with Lumo's filter line among its filters (after the last
// *cupsFilter2 line, else after the header line). A PPD that already holds
// it is returned as it is.
std::string AddLumoFilter(const std::string& strPpd);
