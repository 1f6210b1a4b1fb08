// The streams of a print server's filter: the text to print, as a file that
// can be opened again by name, and standard output kept aside for the PDF
// alone.
#pragma once

#include <string>

class CFilterStreams {
public:
    CFilterStreams() = default;
    ~CFilterStreams();
    CFilterStreams(const CFilterStreams&) = delete;
    CFilterStreams& operator=(const CFilterStreams&) = delete;

    // Keeps standard output aside (whatever else would write there, a
    // library's chatter, goes to standard error) and opens the text: the
    // file, else standard input. A pipe's bytes go into a file in memory.
    // false with the reason in strError.
    bool Open(const char* pszFile, std::string& strError);

    int Output() const { return m_fdOutput; }
    // A name that opens the text again; no file lies beside it.
    std::string TextPath() const;

private:
    int m_fdOutput = -1;
    int m_fdText = -1;
};
