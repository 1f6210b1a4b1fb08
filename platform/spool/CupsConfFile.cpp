/*
 * Cuts the text of a configuration file into lines in one forward pass; each raw line is shortened
 * at a NUL, then loses its comment, then its outer blanks.
 */
#include "CupsConfFile.h"

#include <algorithm>
#include <cstdlib>

std::string AfxCupsServerRoot()
{
    const char* root = std::getenv("CUPS_SERVERROOT");
    // A variable set to the empty string counts as unset.
    return root && *root ? root : "/etc/cups";
}

bool AfxIsCupsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::vector<std::string> AfxCupsConfLines(const std::string& strText)
{
    constexpr size_t LINE_BUFFER = 8192; // the reader's buffer, terminator included
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < strText.size()) {
        std::string line;
        // A cut at 8191 bytes leaves the next byte unread; if that is the line end, the next round
        // yields an empty line, which is dropped.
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
        // Without a NUL, find gives npos and the minimum keeps the whole length.
        line.resize(std::min(line.size(), line.find('\0')));
        if (const size_t hash = line.find('#'); hash != std::string::npos) {
            if (hash > 0 && line[hash - 1] == '\\') {
                // Any later '#' stays as text: a\#b #c becomes a#b #c.
                line.erase(hash - 1, 1);
            } else {
                size_t end = hash;
                while (end > 0 && AfxIsCupsSpace(line[end - 1]))
                    --end;
                line.resize(end);
            }
        }
        size_t begin = 0;
        while (begin < line.size() && AfxIsCupsSpace(line[begin]))
            ++begin;
        size_t end = line.size();
        while (end > begin && AfxIsCupsSpace(line[end - 1]))
            --end;
        if (end > begin)
            lines.push_back(line.substr(begin, end - begin));
    }
    return lines;
}
