#include "CupsOptions.h"

#include <strings.h>

namespace {

// The blanks that part options, as CUPS counts them.
bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

} // namespace

// CUPS's rules, as its own library reads the argument (cupsParseOptions), so
// that the filter reads a job as the server meant it without loading that
// library: "name=value" or "name" (true) or "noname" (false), parted by
// blanks; a value may hold quoted parts ('...' or "...", the quotes
// dropped), {...} collections kept whole with their braces, and a backslash
// that keeps the next character as it is. A name given twice keeps its last
// value; the whole argument may stand in braces.
CCupsOptions::CCupsOptions(const char* pszOptions)
{
    std::string arg = pszOptions ? pszOptions : "";
    size_t i = 0, nEnd = arg.size();
    if (!arg.empty() && arg[0] == '{' && arg.size() > 1 && arg.back() == '}') {
        i = 1;
        --nEnd;
    }
    auto at = [&](size_t n) { return n < nEnd ? arg[n] : '\0'; };
    while (IsBlank(at(i)))
        ++i;
    while (at(i) != '\0') {
        const size_t nName = i;
        while (at(i) != '\0' && at(i) != '=' && !IsBlank(at(i)))
            ++i;
        if (i == nName)
            break;
        std::string name = arg.substr(nName, i - nName);
        while (IsBlank(at(i)))
            ++i;
        if (at(i) != '=') {
            if (strncasecmp(name.c_str(), "no", 2) == 0)
                Add(name.substr(2), "false");
            else
                Add(name, "true");
            continue;
        }
        ++i;
        std::string value;
        // A backslash keeps the character after it, when there is one.
        auto take = [&] {
            if (at(i) == '\\' && at(i + 1) != '\0')
                ++i;
            value += at(i++);
        };
        while (at(i) != '\0' && !IsBlank(at(i))) {
            if (at(i) == ',') {
                value += at(i++);
            } else if (at(i) == '\'' || at(i) == '"') {
                const char chQuote = at(i++);
                while (at(i) != '\0' && at(i) != chQuote)
                    take();
                if (at(i) != '\0')
                    ++i;
            } else if (at(i) == '{') {
                for (int nDepth = 0; at(i) != '\0';) {
                    const char ch = at(i);
                    if (ch == '{')
                        ++nDepth;
                    else if (ch == '}' && --nDepth == 0) {
                        value += at(i++);
                        break;
                    }
                    take();
                }
            } else {
                while (at(i) != '\0' && !IsBlank(at(i)))
                    take();
            }
        }
        if (at(i) != '\0')
            ++i;
        while (IsBlank(at(i)))
            ++i;
        Add(name, value);
    }
}

void CCupsOptions::Add(const std::string& strName, const std::string& strValue)
{
    if (strName.empty())
        return;
    // CUPS keeps one of the two names of print quality, the last given.
    const char* pszOther = strcasecmp(strName.c_str(), "cupsPrintQuality") == 0 ? "print-quality"
                           : strcasecmp(strName.c_str(), "print-quality") == 0  ? "cupsPrintQuality"
                                                                                : nullptr;
    for (auto it = m_options.begin(); pszOther && it != m_options.end(); ++it)
        if (strcasecmp(it->first.c_str(), pszOther) == 0) {
            m_options.erase(it);
            break;
        }
    for (auto& [name, value] : m_options)
        if (strcasecmp(name.c_str(), strName.c_str()) == 0) {
            value = strValue;
            return;
        }
    m_options.emplace_back(strName, strValue);
}

const char* CCupsOptions::Get(const char* pszName) const
{
    for (const auto& [name, value] : m_options)
        // Names compare as cupsGetOption compares them: case aside.
        if (strcasecmp(name.c_str(), pszName) == 0)
            return value.c_str();
    return nullptr;
}
