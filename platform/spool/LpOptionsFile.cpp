/*
 * Collects saved destinations from two lpoptions files into one list. Each file is read whole,
 * split into lines by AfxCupsConfLines and cut up by position; nothing is merged here, so a
 * destination named in both files appears twice, the user's entry later.
 */
#include "LpOptionsFile.h"

#include "CupsConfFile.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <strings.h>

namespace {

std::string HomeFolder()
{
    // An unset or empty HOME falls back to the password entry of the real user id; if that has no
    // folder either, the user's file is skipped.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// Each line: a key, blanks, then the destination's name (and "/instance"),
// one blank, and its options; only "Dest" and "Default" lines, in any case.
void ReadFile(const std::string& strPath, std::vector<SAVEDDEST>& dests)
{
    std::ifstream in(strPath, std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& line : AfxCupsConfLines(strText)) {
        size_t pos = 0;
        while (pos < line.size() && !AfxIsCupsSpace(line[pos]))
            ++pos;
        const std::string key = line.substr(0, pos);
        const bool bDefault = strcasecmp(key.c_str(), "Default") == 0;
        if (!bDefault && strcasecmp(key.c_str(), "Dest") != 0)
            continue;
        while (pos < line.size() && AfxIsCupsSpace(line[pos]))
            ++pos;
        if (pos == line.size())
            continue; // a key alone
        SAVEDDEST dest;
        const size_t nameBegin = pos;
        // For "Dest q1/draft sides=one-sided" the name stops at the slash, giving q1, then draft
        // as the instance and sides=one-sided as the options.
        while (pos < line.size() && !AfxIsCupsSpace(line[pos]) && line[pos] != '/')
            ++pos;
        dest.strName = line.substr(nameBegin, pos - nameBegin);
        if (pos < line.size() && line[pos] == '/') {
            const size_t instanceBegin = ++pos;
            while (pos < line.size() && !AfxIsCupsSpace(line[pos]))
                ++pos;
            dest.strInstance = line.substr(instanceBegin, pos - instanceBegin);
        }
        // Just one blank is skipped, so further ones stay in the options. At the line's end pos
        // equals the size, and substr returns an empty string.
        if (pos < line.size())
            ++pos; // the blank after the name
        dest.strOptions = line.substr(pos);
        dest.bDefault = bDefault;
        if (!dest.strName.empty())
            dests.push_back(std::move(dest));
    }
}

} // namespace

std::vector<SAVEDDEST> AfxReadSavedDests()
{
    std::vector<SAVEDDEST> dests;
    ReadFile(AfxCupsServerRoot() + "/lpoptions", dests);
    if (const std::string home = HomeFolder(); !home.empty())
        ReadFile(home + "/.cups/lpoptions", dests);
    return dests;
}
