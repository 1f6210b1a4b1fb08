// CUPS's configuration files (lpoptions, cupsd.conf) read the way libcups
// and the server read them, without the library.
#pragma once

#include <string>
#include <vector>

// The folder libcups takes for them when the process is not set-uid:
// CUPS_SERVERROOT (which the server also sets for its filters), else
// /etc/cups.
std::string AfxCupsServerRoot();

// The bytes libcups takes for blanks (isspace in the C locale).
bool AfxIsCupsSpace(char c);

// The lines of a configuration file as libcups's cupsFileGetConf gives them
// to its readers: a line ends at LF, CR or CR LF, and a longer one than its
// 8192-byte buffer goes on as the next line; a NUL byte ends the line's
// text; the first '#' begins a comment, unless a backslash stands before it
// (the backslash then goes); blanks at both ends are dropped, and lines left
// empty are skipped.
std::vector<std::string> AfxCupsConfLines(const std::string& strText);
