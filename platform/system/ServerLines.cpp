#include "ServerLines.h"

#include <cstdio>

#include "EscapedText.h"

namespace {

std::string Line(const char* pszPrefix, std::string_view text)
{
    return std::string(pszPrefix) + ": " + AfxEscapeControls(text) + "\n";
}

// One write, so that lines of other writers cannot fall between them.
void Write(const std::string& strLines)
{
    std::fputs(strLines.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

void AfxWriteServerLine(const char* pszPrefix, std::string_view text)
{
    Write(Line(pszPrefix, text));
}

void AfxWriteServerLines(const char* pszPrefix, std::string_view text)
{
    std::string lines;
    for (size_t nStart = 0;;) {
        const size_t nEnd = text.find('\n', nStart);
        const std::string_view line = text.substr(nStart, nEnd == std::string_view::npos ? nEnd : nEnd - nStart);
        // Blank lines inside a message say nothing to the server.
        if (!line.empty() || nStart == 0)
            lines += Line(pszPrefix, line);
        if (nEnd == std::string_view::npos)
            break;
        nStart = nEnd + 1;
    }
    Write(lines);
}
