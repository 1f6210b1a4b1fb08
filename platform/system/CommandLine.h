// The process command line: the program's words, one for each argument as
// it came, and the same in its Windows form. POSIX has no raw command
// line, so it is rebuilt from argv: the program is named by its base name
// without blanks (a blank in its folder would shift every word), the other
// arguments follow, joined by one blank; an argument holding a blank or a
// tab, or an empty one, is put in double quotes; the printer name after
// "/px" or "/pt" and the file word is always put in double quotes, unless it
// already starts with one.
#pragma once

#include <string>
#include <vector>

#include "Types.h"

LPSTR GetCommandLineA();

// The words of the command line, one for each argument, the program named
// as in the Windows form; null when the command line was given as a raw
// line, which has only its Windows form.
const std::vector<std::string>* AfxGetCommandWords();

// Keeps the program's arguments as its words, and the Windows form rebuilt
// from them.
void AfxSetCommandWords(const std::vector<std::string>& words);
// Sets the raw command line as it is (tests, and callers that have one).
void AfxSetRawCommandLine(LPCSTR lpszCommandLine);
