// The printer a job goes to when none is named.
#pragma once

#include <string>

#include "PrinterNames.h"

// The current printer: "Lumo PDF" if it was made the default, else the default
// destination CUPS reports (the user's lpoptions first, then the system's,
// then the server's), else "Lumo PDF", so that a job always has somewhere to
// go. A CUPS default the user chose is kept when its server is down: the job
// fails there rather than land in a file nobody asked for. Asks the spooler's
// printer store, so a test's store answers for it.
std::string AfxGetCurrentPrinter();
