// The printer's own PPD made into a form queue's: text goes through Lumo to
// each format the PPD prints, and landscape turns as IPP's landscape.
#pragma once

#include <optional>
#include <string>

// strPpd with a filter line from Lumo's output for each format its own
// *cupsFilter2 lines send the printer (PDF, PWG raster, Apple raster), after
// the last of them, and "*LandscapeOrientation: Plus90" in place of any
// other. Nothing when the PPD sends the printer none of those formats.
std::optional<std::string> AddLumoFilter(const std::string& strPpd);
