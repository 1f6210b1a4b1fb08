// The printer a job goes to when none is named.
#pragma once

#include <string>

#include "PrinterNames.h"

// The current printer: "Lumo PDF" if it was made the default, else the default
// destination CUPS reports (the user's lpoptions first, then the system's,
// then the server's), else "Lumo PDF", so that a job always has somewhere to
// go. Asks the spooler's printer store, so a test's store answers for it.
std::string AfxGetCurrentPrinter();
