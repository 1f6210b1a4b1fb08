#include "ServerLimits.h"

#include <strings.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A server's configuration is a few kilobytes; more is not read.
constexpr std::streamsize MAX_CONFIG_BYTES = 1 << 20;

std::string ConfigPath()
{
    const char* root = std::getenv("CUPS_SERVERROOT");
    return std::string(root && *root ? root : "/etc/cups") + "/cupsd.conf";
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A positive whole number, digits alone; 0 for anything else.
long PositiveNumber(const std::string& strText)
{
    if (strText.empty() || strText.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    long nValue = 0;
    for (const char c : strText) {
        if (nValue > (LONG_MAX - 9) / 10)
            return LONG_MAX;
        nValue = nValue * 10 + (c - '0');
    }
    return nValue;
}

// The value of a line "MaxCopies N" (the name in any letter case, as the
// server reads it, a comment after "#"); 0 when the line is another.
long MaxCopiesOfLine(std::string line)
{
    line = line.substr(0, line.find('#'));
    size_t nStart = 0;
    while (nStart < line.size() && IsBlank(line[nStart]))
        ++nStart;
    size_t nEnd = line.size();
    while (nEnd > nStart && IsBlank(line[nEnd - 1]))
        --nEnd;
    const std::string strName = "MaxCopies";
    if (nEnd - nStart <= strName.size() || !IsBlank(line[nStart + strName.size()]) ||
        ::strncasecmp(line.c_str() + nStart, strName.c_str(), strName.size()) != 0)
        return 0;
    size_t nValue = nStart + strName.size();
    while (nValue < nEnd && IsBlank(line[nValue]))
        ++nValue;
    return PositiveNumber(line.substr(nValue, nEnd - nValue));
}

} // namespace

long AfxServerMaxCopies()
{
    std::ifstream in(ConfigPath(), std::ios::binary);
    if (!in)
        return DEFAULT_MAX_COPIES;
    std::string text(static_cast<size_t>(MAX_CONFIG_BYTES), '\0');
    in.read(text.data(), MAX_CONFIG_BYTES);
    text.resize(static_cast<size_t>(in.gcount()));
    // The last line that sets it wins, as the server reads its file.
    long nLimit = 0;
    for (size_t nStart = 0; nStart < text.size();) {
        size_t nEnd = text.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = text.size();
        if (const long n = MaxCopiesOfLine(text.substr(nStart, nEnd - nStart)))
            nLimit = n;
        nStart = nEnd + 1;
    }
    return nLimit > 0 ? nLimit : DEFAULT_MAX_COPIES;
}
