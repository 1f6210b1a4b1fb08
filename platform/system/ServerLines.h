// Lines for a print server. A filter's standard error is the server's
// control channel: it acts on lines that begin "PPD:", "STATE:", "ATTR:" and
// the like. So each message becomes lines that all begin with the filter's
// own prefix, and no byte of a message can start a line of its own.
#pragma once

#include <string>
#include <string_view>

// Writes "PREFIX: text" to standard error as one line, the text escaped as
// AfxEscapeControls escapes it.
void AfxWriteServerLine(const char* pszPrefix, std::string_view text);

// Writes "PREFIX: line" for each line of the text (one for an empty text),
// as AfxWriteServerLine writes it.
void AfxWriteServerLines(const char* pszPrefix, std::string_view text);
