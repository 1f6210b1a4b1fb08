// Inside the seam: the print dialog and the Print Setup dialog, over the
// spooler's printers. They read and write the record's device mode and
// names and, for the print dialog, its copies and page range.
#pragma once

#include "../framework/PrintDialog.h"

// IDOK with the choice in the record, or IDCANCEL with the record unchanged.
int AfxRunPrintDialog(PRINTDLGA& pd, BOOL bSetup);
