#include "LpOptionsFile.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// The bytes libcups takes for blanks (isspace in the C locale).
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The lines of a configuration file as libcups's cupsFileGetConf gives them
// to its lpoptions reader: a line ends at LF, CR or CR LF, and a longer one
// than its 8192-byte buffer goes on as the next line; a NUL byte ends the
// line's text; the first '#' begins a comment, unless a backslash stands
// before it (the backslash then goes); blanks at both ends are dropped, and
// lines left empty are skipped.
std::vector<std::string> ConfLines(const std::string& strText)
{
    constexpr size_t LINE_BUFFER = 8192; // the reader's buffer, terminator included
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < strText.size()) {
        std::string line;
        while (i < strText.size() && line.size() < LINE_BUFFER - 1) {
            const char c = strText[i++];
            if (c == '\r') {
                if (i < strText.size() && strText[i] == '\n')
                    ++i;
                break;
            }
            if (c == '\n')
                break;
            line += c;
        }
        line.resize(std::min(line.size(), line.find('\0')));
        if (const size_t hash = line.find('#'); hash != std::string::npos) {
            if (hash > 0 && line[hash - 1] == '\\') {
                line.erase(hash - 1, 1);
            } else {
                size_t end = hash;
                while (end > 0 && IsSpace(line[end - 1]))
                    --end;
                line.resize(end);
            }
        }
        size_t begin = 0;
        while (begin < line.size() && IsSpace(line[begin]))
            ++begin;
        size_t end = line.size();
        while (end > begin && IsSpace(line[end - 1]))
            --end;
        if (end > begin)
            lines.push_back(line.substr(begin, end - begin));
    }
    return lines;
}

// Each line: a key, blanks, then the destination's name (and "/instance"),
// one blank, and its options; only "Dest" and "Default" lines, in any case.
void ReadFile(const std::string& strPath, std::vector<SAVEDDEST>& dests)
{
    std::ifstream in(strPath, std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& line : ConfLines(strText)) {
        size_t pos = 0;
        while (pos < line.size() && !IsSpace(line[pos]))
            ++pos;
        const std::string key = line.substr(0, pos);
        const bool bDefault = strcasecmp(key.c_str(), "Default") == 0;
        if (!bDefault && strcasecmp(key.c_str(), "Dest") != 0)
            continue;
        while (pos < line.size() && IsSpace(line[pos]))
            ++pos;
        if (pos == line.size())
            continue; // a key alone
        SAVEDDEST dest;
        const size_t nameBegin = pos;
        while (pos < line.size() && !IsSpace(line[pos]) && line[pos] != '/')
            ++pos;
        dest.strName = line.substr(nameBegin, pos - nameBegin);
        if (pos < line.size() && line[pos] == '/') {
            const size_t instanceBegin = ++pos;
            while (pos < line.size() && !IsSpace(line[pos]))
                ++pos;
            dest.strInstance = line.substr(instanceBegin, pos - instanceBegin);
        }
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
    ReadFile(ServerRoot() + "/lpoptions", dests);
    if (const std::string home = HomeFolder(); !home.empty())
        ReadFile(home + "/.cups/lpoptions", dests);
    return dests;
}
