// What the filter takes from its queue's PPD file: the sheets it describes
// (each paper's size and the part of it the printer can print on,
// *PaperDimension and *ImageableArea), the queue's default paper
// (*DefaultPageSize), and whether the queue sends Lumo's PDF on through
// CUPS's filters (a *cupsFilter2 or *cupsFilter line from one of Lumo's types,
// application/vnd.lumo-...) or takes it as the printer's. Read by the filter,
// which never asks the print server: the server names the queue's PPD in the
// variable PPD.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Spooler.h"

struct PPDSHEET {
    double cx = 0, cy = 0; // the sheet, in points
    double left = 0, bottom = 0, right = 0, top = 0; // the imageable area, in points from the lower left corner
    bool bImageable = false; // an *ImageableArea was given
};

class CPpdSheets {
public:
    // Reads a PPD file, at most a few megabytes of it, lines of any length
    // skipped past a bound. FALSE, with the reason, when it cannot be read.
    BOOL Read(const std::string& strPath, std::string& strError);

    // The queue's default paper: *DefaultPageSize, else *DefaultPaperDimension.
    const std::string& DefaultSize() const { return m_strDefault; }
    // What the printer cannot print on at the edges of a portrait sheet of
    // cxHmm x cyHmm: the size of that sheet, else the default's; none when
    // the file says nothing of either.
    SHEETMARGINS Margins(int cxHmm, int cyHmm) const;
    // TRUE when CUPS's filters take Lumo's PDF on (pdftopdf, then the
    // printer's format): they make the job's copies and count its sheets.
    BOOL PassesLumoOn() const { return m_bPassesOn; }

private:
    PPDSHEET& Sheet(const std::string& strName);
    const PPDSHEET* Find(const std::string& strName) const;

    std::vector<PPDSHEET> m_sheets; // in the order the file names them
    std::unordered_map<std::string, size_t> m_index; // a sheet's place in m_sheets, by the PPD's name of its size
    std::string m_strDefault;
    BOOL m_bPassesOn = FALSE;
};

// Reads the PPD the print server names for the job's queue (the variable
// PPD). TRUE with no sheets when it names none; FALSE, with the reason, when
// the file cannot be read.
BOOL AfxReadQueuePpd(CPpdSheets& sheets, std::string& strError);
