#include "CupsOptions.h"

#include <utility>

namespace {

// The blanks that part options, as CUPS counts them.
bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

// The name as the options are kept by: ASCII letters in lower case, as
// strcasecmp compares them.
std::string Key(std::string strName)
{
    for (char& ch : strName)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return strName;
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
            if (Key(name.substr(0, 2)) == "no")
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
    std::string key = Key(strName);
    // CUPS keeps one of the two names of print quality, the last given.
    if (key == "cupsprintquality")
        m_options.erase("print-quality");
    else if (key == "print-quality")
        m_options.erase("cupsprintquality");
    m_options.insert_or_assign(std::move(key), strValue);
}

const char* CCupsOptions::Get(const char* pszName) const
{
    const auto it = m_options.find(Key(pszName ? pszName : ""));
    return it == m_options.end() ? nullptr : it->second.c_str();
}
