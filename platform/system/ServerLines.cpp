#include "ServerLines.h"

#include <cstdio>

namespace {

bool IsControl(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7F;
}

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

bool AfxHasControlCharacter(std::string_view text)
{
    for (const char ch : text)
        if (IsControl(ch))
            return true;
    return false;
}

std::string AfxEscapeControls(std::string_view text)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char ch : text) {
        if (!IsControl(ch)) {
            escaped += ch;
            continue;
        }
        const auto byte = static_cast<unsigned char>(ch);
        switch (byte) {
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\t': escaped += "\\t"; break;
        default:
            escaped += "\\x";
            escaped += HEX[byte >> 4];
            escaped += HEX[byte & 0xF];
        }
    }
    return escaped;
}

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
