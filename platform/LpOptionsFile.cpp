/*
 * Collects the saved CUPS destinations from two lpoptions files, the server folder's first and
 * then the user's, into one list. Nothing is merged: a printer named in both files appears twice,
 * with the user's entry later.
 */
#include "LpOptionsFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <strings.h>

namespace {

// The folders libcups takes when the process is not set-uid: the environment
// first, then its built-in defaults.
std::string ServerRoot()
{
    const char* root = std::getenv("CUPS_SERVERROOT");
    return root && *root ? root : "/etc/cups";
}

std::string HomeFolder()
{
    // An empty HOME counts as unset, so the password database is asked instead.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

void ReadFile(const std::string& strPath, std::vector<SAVEDDEST>& dests)
{
    // A file that cannot be opened yields no lines and so adds nothing.
    std::ifstream in(strPath);
    std::string line;
    while (std::getline(in, line)) {
        // A line that starts with a blank gives an empty key and is skipped below.
        const size_t keyEnd = line.find_first_of(" \t");
        if (keyEnd == std::string::npos)
            continue;
        const std::string key = line.substr(0, keyEnd);
        const bool bDefault = strcasecmp(key.c_str(), "Default") == 0;
        if (!bDefault && strcasecmp(key.c_str(), "Dest") != 0)
            continue;
        const size_t nameBegin = line.find_first_not_of(" \t", keyEnd);
        if (nameBegin == std::string::npos)
            continue;
        size_t nameEnd = line.find_first_of(" \t", nameBegin);
        if (nameEnd == std::string::npos)
            nameEnd = line.size();
        SAVEDDEST dest;
        dest.strName = line.substr(nameBegin, nameEnd - nameBegin);
        // "Dest office/draft sides=x" gives name "office", instance "draft" and options "
        // sides=x", leading blank included. The instance is copied out before the name is cut.
        if (const size_t slash = dest.strName.find('/'); slash != std::string::npos) {
            dest.strInstance = dest.strName.substr(slash + 1);
            dest.strName.resize(slash);
        }
        dest.strOptions = line.substr(nameEnd);
        dest.bDefault = bDefault;
        if (!dest.strName.empty())
            dests.push_back(std::move(dest));
    }
}

} // namespace

std::vector<SAVEDDEST> AfxReadSavedDests()
{
    std::vector<SAVEDDEST> dests;
    ReadFile(ServerRoot() + "/lpoptions", dests);
    if (const std::string home = HomeFolder(); !home.empty())
        ReadFile(home + "/.cups/lpoptions", dests);
    return dests;
}
