#include "FormPpd.h"

#include <algorithm>
#include <vector>

namespace {

// Lumo's output (lumo.convs: lumotopdf, then pdftopdf) to a format the
// printer takes. A PDF printer takes it as it is; raster goes through
// CUPS's own filters, at the cost CUPS gives raster, so that a printer that
// takes both gets PDF.
struct LumoLine {
    const char* pszFormat;
    const char* pszLine;
};
const LumoLine LUMO_LINES[] = {
    {"application/pdf", "*cupsFilter2: \"application/vnd.lumo-cups-pdf application/pdf 0 -\""},
    {"image/pwg-raster", "*cupsFilter2: \"application/vnd.lumo-cups-pdf image/pwg-raster 100 gstoraster\""},
    {"image/urf", "*cupsFilter2: \"application/vnd.lumo-cups-raster image/urf 100 rastertopwg\""},
};

const char* const LANDSCAPE_LINE = "*LandscapeOrientation: Plus90";

bool StartsWith(const std::string& str, const std::string& prefix)
{
    return str.compare(0, prefix.size(), prefix) == 0;
}

// The destination of a filter line, "*cupsFilter2: \"source destination cost program\"".
std::string Destination(const std::string& strLine)
{
    const std::size_t open = strLine.find('"');
    if (open == std::string::npos)
        return {};
    const std::size_t source = strLine.find_first_not_of(" \t", open + 1);
    const std::size_t gap = source == std::string::npos ? source : strLine.find_first_of(" \t", source);
    const std::size_t dest = gap == std::string::npos ? gap : strLine.find_first_not_of(" \t", gap);
    if (dest == std::string::npos)
        return {};
    const std::size_t end = strLine.find_first_of(" \t\"", dest);
    return strLine.substr(dest, end == std::string::npos ? std::string::npos : end - dest);
}

} // namespace

std::optional<std::string> AddLumoFilter(const std::string& strPpd)
{
    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < strPpd.size();) {
        std::size_t end = strPpd.find('\n', pos);
        end = end == std::string::npos ? strPpd.size() : end;
        lines.push_back(strPpd.substr(pos, end - pos));
        pos = end + 1;
    }
    // Each of Lumo's lines once, for the formats the PPD's own lines send.
    std::vector<const LumoLine*> wanted;
    std::size_t after = lines.empty() ? 0 : 1; // *PPD-Adobe stays first
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!StartsWith(lines[i], "*cupsFilter2:"))
            continue;
        after = i + 1;
        const std::string format = Destination(lines[i]);
        for (const LumoLine& line : LUMO_LINES)
            if (format == line.pszFormat && std::find(wanted.begin(), wanted.end(), &line) == wanted.end())
                wanted.push_back(&line);
    }
    if (wanted.empty())
        return std::nullopt;

    std::string block = "*% Text jobs are printed by Lumo, with the queue's forms, into the printer's format.\n";
    for (const LumoLine* pLine : wanted)
        block += std::string(pLine->pszLine) + "\n";
    block += "*% Landscape reports turn as IPP's landscape: their top along the sheet's left edge.\n";
    block += std::string(LANDSCAPE_LINE) + "\n";
    std::string result;
    for (std::size_t i = 0; i <= lines.size(); ++i) {
        if (i == after)
            result += block;
        if (i < lines.size() && !StartsWith(lines[i], "*LandscapeOrientation:"))
            result += lines[i] + "\n";
    }
    return result;
}
