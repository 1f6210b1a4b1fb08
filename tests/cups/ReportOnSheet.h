// Where a report's form and first character come out on the physical sheet,
// read back in the report's own frame: the measure the route tests share.
// The report is 15 blank lines and one character; its form is black all
// over, 100 x 50 mm at the grid's corner, so that its corner is the corner of
// what is dark. The printers' margins are the test server's four.
//
// Portrait, the report's top-left corner is the printable area's: (left,
// top). Landscape is IPP's: the report's top runs along the sheet's left
// edge (the sheet read turned a quarter clockwise), so its top-left corner
// is at the sheet's bottom-left, (left, height - bottom), and the report
// goes right and up from there.
#pragma once

#include <string>
#include <vector>

#include "PhysicalSheet.h"

// The simulators' margins, in millimetres.
inline constexpr double SHEET_LEFT = 3.4, SHEET_RIGHT = 5.0, SHEET_TOP = 6.35, SHEET_BOTTOM = 12.7;
// Read at 600 dpi; a place is right within 2 pixels.
inline constexpr double SHEET_DPI = 600;
inline constexpr double SHEET_TOLERANCE_MM = 2 * 25.4 / SHEET_DPI;

// The report, and its form (nero.bmp) as a BMP file.
extern const char* const PLACEMENT_REPORT;
std::string PlacementForm();
// The option words: one copy, the orientation given, 10 cpi, the form.
std::vector<std::string> PlacementWords(const char* pszOrientation);

// A PPD with the simulators' margins in its *ImageableArea lines, as the
// README tells an administrator to set them (left bottom right top, in
// points from the sheet's lower left corner).
std::string PpdWithSheetMargins(const std::string& strPpd);

// The character's offset from the form's corner in "Lumo PDF"'s rendering of
// the report (no margins, no printer), the same on every route; NAN with a
// test failure when it cannot be read. strDir holds the report as bolla.txt.
struct PlacementReference {
    double dx, dy;
};
PlacementReference LumoPdfReference(const std::string& strDir, const char* pszOrientation);

// Checks the sheet: the form at the printable corner in the report's frame,
// its size, and the character at the reference's offset from it.
// strWhere names the job in the failures.
void ExpectPlacement(const PhysicalSheet& sheet, bool bLandscape, const PlacementReference& reference,
                     const std::string& strWhere);
