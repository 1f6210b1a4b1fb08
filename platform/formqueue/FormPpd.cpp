#include "FormPpd.h"

namespace {

// The line that sends every text job through lumotopdf to the printer's PDF.
const char* const LUMO_FILTER_LINE = "*cupsFilter2: \"text/plain application/pdf 0 lumotopdf\"";

bool StartsWith(const std::string& str, std::size_t pos, const std::string& prefix)
{
    return str.compare(pos, prefix.size(), prefix) == 0;
}

} // namespace

std::string AddLumoFilter(const std::string& strPpd)
{
    // The end of the line the filter goes after: the last *cupsFilter2, else
    // the first line (*PPD-Adobe must stay first).
    std::size_t after = std::string::npos;
    for (std::size_t pos = 0; pos < strPpd.size();) {
        std::size_t end = strPpd.find('\n', pos);
        end = end == std::string::npos ? strPpd.size() : end + 1;
        if (after == std::string::npos || StartsWith(strPpd, pos, "*cupsFilter2:"))
            after = end;
        pos = end;
    }
    if (after == std::string::npos)
        after = 0;
    std::string result = strPpd.substr(0, after);
    if (!result.empty() && result.back() != '\n')
        result += '\n';
    result += "*% Text jobs are printed by Lumo, with the queue's forms, into the printer's PDF.\n";
    result += std::string(LUMO_FILTER_LINE) + "\n";
    result += strPpd.substr(after);
    return result;
}
