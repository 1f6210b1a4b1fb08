/*
 * Collects sheet sizes, printable areas, the default paper and the pass-on flag from a PPD, then
 * answers margin questions from them. Reading works line by line on a bounded copy of the file,
 * and the two keywords that describe a paper meet in one record under its name, in either order. A
 * margin query goes the other way, by size, and falls back to the default paper by name. Read
 * empties the object first, so it can be used again and holds nothing old after a failure.
 */
#include "PpdSheets.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr std::size_t MAX_FILE = 8u << 20;
constexpr std::size_t MAX_LINE = 64u << 10;
// A point is 1/72 inch, about 35.28 hundredths of a millimetre. 595 x 842 points come to about
// 20990 x 29704, which is within the tolerance below of A4's 21000 x 29700.
constexpr double HMM_PER_POINT = 2540.0 / 72.0;
// A sheet is the one asked for when both sides agree within a millimetre.
constexpr double SAME_SIZE_HMM = 100.0;

// The option name of a main keyword line: "*ImageableArea A4/A4: ..." -> "A4".
std::string OptionName(const std::string& strLine, std::size_t nAfterKeyword)
{
    std::size_t begin = strLine.find_first_not_of(" \t", nAfterKeyword);
    if (begin == std::string::npos)
        return {};
    const std::size_t end = strLine.find_first_of("/:", begin);
    std::string name = strLine.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    return name;
}

// The numbers of the quoted value: "0 0 595 842".
std::vector<double> QuotedNumbers(const std::string& strLine)
{
    std::vector<double> numbers;
    const std::size_t open = strLine.find('"');
    const std::size_t close = open == std::string::npos ? open : strLine.find('"', open + 1);
    if (close == std::string::npos)
        return numbers;
    const std::string value = strLine.substr(open + 1, close - open - 1);
    const char* p = value.c_str();
    for (;;) {
        char* end = nullptr;
        const double n = std::strtod(p, &end);
        // Reading stops at the first text that is not a number, so a damaged value yields fewer
        // numbers and the callers' count test turns it down.
        if (end == p || !std::isfinite(n))
            break;
        numbers.push_back(n);
        p = end;
    }
    return numbers;
}

// The word after "*DefaultPageSize:".
std::string DefaultValue(const std::string& strLine, std::size_t nAfterKeyword)
{
    const std::size_t colon = strLine.find(':', nAfterKeyword);
    if (colon == std::string::npos)
        return {};
    const std::size_t begin = strLine.find_first_not_of(" \t", colon + 1);
    if (begin == std::string::npos)
        return {};
    const std::size_t end = strLine.find_first_of(" \t\r", begin);
    return strLine.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool StartsWith(const std::string& strLine, const char* pszKeyword)
{
    return strLine.compare(0, std::strlen(pszKeyword), pszKeyword) == 0;
}

// A filter line whose source is one of Lumo's types:
// *cupsFilter2: "application/vnd.lumo-cups-pdf application/pdf 0 -".
bool FromLumoType(const std::string& strLine)
{
    if (!StartsWith(strLine, "*cupsFilter2:") && !StartsWith(strLine, "*cupsFilter:"))
        return false;
    const std::size_t open = strLine.find('"');
    const std::size_t begin = open == std::string::npos ? open : strLine.find_first_not_of(" \t", open + 1);
    // 21 is the length of the prefix, so whatever follows it in the type still matches.
    return begin != std::string::npos && strLine.compare(begin, 21, "application/vnd.lumo-") == 0;
}

// How many sheets the text names, near enough to make room for them at once:
// the lines of the keyword that names the most.
std::size_t SheetsNamed(std::string_view text)
{
    // Only a hint for reserve. A keyword on the very first line or after a lone carriage return is
    // not counted, and the containers then simply grow.
    std::size_t nMost = 0;
    for (const std::string_view keyword : {"\n*ImageableArea ", "\n*PaperDimension "}) {
        std::size_t nLines = 0;
        for (std::size_t at = text.find(keyword); at != std::string_view::npos; at = text.find(keyword, at + 1))
            ++nLines;
        nMost = std::max(nMost, nLines);
    }
    return nMost;
}

int Hmm(double points)
{
    // An area that reaches past the sheet gives a negative margin, which counts as 0.
    return static_cast<int>(std::lround(std::max(0.0, points) * HMM_PER_POINT));
}

} // namespace

PPDSHEET& CPpdSheets::Sheet(const std::string& strName)
{
    // The index stores places, not addresses, because the vector may move its elements as it
    // grows. For the same reason the returned reference holds only until the next new sheet is
    // added.
    const auto [it, bNew] = m_index.try_emplace(strName, m_sheets.size());
    if (bNew)
        m_sheets.emplace_back();
    return m_sheets[it->second];
}

const PPDSHEET* CPpdSheets::Find(const std::string& strName) const
{
    const auto it = m_index.find(strName);
    return it == m_index.end() ? nullptr : &m_sheets[it->second];
}

BOOL CPpdSheets::Read(const std::string& strPath, std::string& strError)
{
    m_sheets.clear();
    m_index.clear();
    m_strDefault.clear();
    m_bPassesOn = FALSE;
    std::ifstream in(strPath, std::ios::binary);
    if (!in) {
        strError = strPath + ": " + std::strerror(errno);
        return FALSE;
    }
    // The file, as far as the bound, in one piece: its lines are read from there.
    std::string text;
    std::error_code error;
    const std::uintmax_t nSize = std::filesystem::file_size(strPath, error);
    text.reserve(error ? 0 : static_cast<std::size_t>(std::min<std::uintmax_t>(nSize, MAX_FILE)));
    std::vector<char> buffer(1 << 16);
    while (text.size() < MAX_FILE) {
        in.read(buffer.data(), static_cast<std::streamsize>(std::min(buffer.size(), MAX_FILE - text.size())));
        // The last read usually comes up short and sets the fail state, so its bytes are appended
        // before the stream is tested.
        text.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
        if (!in)
            break;
    }
    // bad() tells an I/O error from the plain end of the file, which also ends the loop.
    if (in.bad()) {
        strError = strPath + ": " + std::strerror(errno);
        return FALSE;
    }
    const std::size_t nSheets = SheetsNamed(text);
    m_sheets.reserve(nSheets);
    m_index.reserve(nSheets);
    std::string strDefaultDimension;
    for (std::size_t nStart = 0; nStart < text.size();) {
        const std::size_t nEnd = std::min(text.find_first_of("\r\n", nStart), text.size());
        const std::string_view view(text.data() + nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (view.size() > MAX_LINE || view.empty() || view[0] != '*')
            continue;
        const std::string line(view);
        if (StartsWith(line, "*ImageableArea ")) {
            const std::vector<double> n = QuotedNumbers(line);
            if (n.size() == 4) {
                // 14 is where the blank after the keyword stands; the numbers passed for the other
                // keywords likewise point just past their names.
                PPDSHEET& sheet = Sheet(OptionName(line, 14));
                sheet.left = n[0], sheet.bottom = n[1], sheet.right = n[2], sheet.top = n[3];
                sheet.bImageable = true;
            }
        } else if (StartsWith(line, "*PaperDimension ")) {
            const std::vector<double> n = QuotedNumbers(line);
            if (n.size() == 2 && n[0] > 0 && n[1] > 0) {
                PPDSHEET& sheet = Sheet(OptionName(line, 15));
                sheet.cx = n[0], sheet.cy = n[1];
            }
        } else if (StartsWith(line, "*DefaultPageSize:")) {
            m_strDefault = DefaultValue(line, 16);
        } else if (StartsWith(line, "*DefaultPaperDimension:")) {
            strDefaultDimension = DefaultValue(line, 22);
        } else if (FromLumoType(line)) {
            m_bPassesOn = TRUE;
        }
    }
    if (m_strDefault.empty())
        m_strDefault = strDefaultDimension;
    return TRUE;
}

SHEETMARGINS CPpdSheets::Margins(int cxHmm, int cyHmm) const
{
    const PPDSHEET* pSheet = nullptr;
    // The first match in file order wins. The sides are not swapped, so a landscape size does not
    // match its portrait sheet.
    for (const PPDSHEET& sheet : m_sheets)
        if (sheet.bImageable && sheet.cx > 0 &&
            std::fabs(sheet.cx * HMM_PER_POINT - cxHmm) < SAME_SIZE_HMM &&
            std::fabs(sheet.cy * HMM_PER_POINT - cyHmm) < SAME_SIZE_HMM) {
            pSheet = &sheet;
            break;
        }
    if (!pSheet) {
        pSheet = Find(m_strDefault);
        // Without both a size and an imageable area the subtractions below would give meaningless
        // margins.
        if (pSheet && (!pSheet->bImageable || pSheet->cx <= 0))
            pSheet = nullptr;
    }
    if (!pSheet)
        return {};
    // The order is left, top, right, bottom. PPD coordinates start at the lower left, so the top
    // and right margins are differences: on 595 x 842 with the area 18 18 577 824, each side is 18
    // points, or 635.
    return {Hmm(pSheet->left), Hmm(pSheet->cy - pSheet->top), Hmm(pSheet->cx - pSheet->right), Hmm(pSheet->bottom)};
}

BOOL AfxReadQueuePpd(CPpdSheets& sheets, std::string& strError)
{
    sheets = {};
    const char* pszPath = std::getenv("PPD");
    // An empty PPD variable counts as none.
    return pszPath && *pszPath ? sheets.Read(pszPath, strError) : TRUE;
}
