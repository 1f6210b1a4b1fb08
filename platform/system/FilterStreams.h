// The streams of a print server's filter: the text to print, held open so
// that it can be opened again by a name of the job's, and standard output
// kept aside for the PDF alone.
#pragma once

#include <string>

#include "FileDescriptor.h"
#include "HeldFiles.h"

class CFilterStreams {
public:
    CFilterStreams() = default;
    ~CFilterStreams();
    CFilterStreams(const CFilterStreams&) = delete;
    CFilterStreams& operator=(const CFilterStreams&) = delete;

    // Keeps standard output aside (whatever else would write there, a
    // library's chatter, goes to standard error) and opens the text. The
    // job's file must be a regular file: a folder, a FIFO, a device or a
    // socket is refused as it is, never opened to be read. Without a file,
    // standard input is the text: a regular file as it is, anything else (the
    // pipe from the server's previous filter) copied into an unnamed file of
    // the temporary folder ($TMPDIR, else /tmp), at most one byte past the
    // program's 2 GiB limit of a text. false with the reason in strError.
    bool Open(const char* pszFile, std::string& strError);

    int Output() const { return m_fdOutput; }
    // The text, held under strName (CHeldFile) for as long as the result
    // lives: opening that name reads the text. Once only.
    CHeldFile HoldText(const std::string& strName);

private:
    int m_fdOutput = -1;
    CFd m_text;
};
