// The process command line in its Windows form. POSIX has no raw command
// line, so it is rebuilt from argv: the program is named by its base name
// without blanks (a blank in its folder would shift every word), the other
// arguments follow, joined by one blank; an argument holding a blank or a
// tab, or an empty one, is put in double quotes; the printer name after
// "/px" or "/pt" and the file word is always put in double quotes, unless it
// already starts with one.
#pragma once

#include "Types.h"

LPSTR GetCommandLineA();

// Rebuilds the command line from the program's arguments.
void AfxSetCommandLineArgs(int argc, const char* const* argv);
// Sets the raw command line as it is (tests, and callers that have one).
void AfxSetRawCommandLine(LPCSTR lpszCommandLine);
