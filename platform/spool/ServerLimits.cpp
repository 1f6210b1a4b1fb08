#include "ServerLimits.h"

#include "CupsConfFile.h"

#include <strings.h>

#include <climits>
#include <fstream>
#include <string>

namespace {

// A server's configuration is a few kilobytes; more is not read.
constexpr std::streamsize MAX_CONFIG_BYTES = 1 << 20;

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
// server reads it); 0 when the line is another.
long MaxCopiesOfLine(const std::string& line)
{
    const std::string strName = "MaxCopies";
    if (line.size() <= strName.size() || !AfxIsCupsSpace(line[strName.size()]) ||
        ::strncasecmp(line.c_str(), strName.c_str(), strName.size()) != 0)
        return 0;
    size_t nValue = strName.size();
    while (nValue < line.size() && AfxIsCupsSpace(line[nValue]))
        ++nValue;
    return PositiveNumber(line.substr(nValue));
}

} // namespace

long AfxServerMaxCopies()
{
    std::ifstream in(AfxCupsServerRoot() + "/cupsd.conf", std::ios::binary);
    if (!in)
        return DEFAULT_MAX_COPIES;
    std::string text(static_cast<size_t>(MAX_CONFIG_BYTES), '\0');
    in.read(text.data(), MAX_CONFIG_BYTES);
    text.resize(static_cast<size_t>(in.gcount()));
    // The last line that sets it wins, as the server reads its file.
    long nLimit = 0;
    for (const std::string& line : AfxCupsConfLines(text))
        if (const long n = MaxCopiesOfLine(line))
            nLimit = n;
    return nLimit > 0 ? nLimit : DEFAULT_MAX_COPIES;
}
