/*
 * Looks up paper sizes in one constant table, by device mode number or by name. Both searches walk
 * the table from its start and hand out pointers into it, so a result stays valid for the whole
 * run and one size has one address. Callers that compare such pointers depend on that. An unknown
 * number or name gives null.
 */
#include "PaperSizes.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

// Inches are converted at 2540 hundredths of a millimetre each and rounded: 8.5 in gives 21590,
// while 4.125 in is 10477.5 and is kept as 10478. Numbers and names must stay unique, since the
// first match wins.
constexpr PAPERSIZE g_papers[] = {
    {DMPAPER_LETTER, "na_letter_8.5x11in", "Letter", 21590, 27940},
    {DMPAPER_TABLOID, "na_ledger_11x17in", "Tabloid", 27940, 43180},
    {DMPAPER_LEGAL, "na_legal_8.5x14in", "Legal", 21590, 35560},
    {DMPAPER_STATEMENT, "na_invoice_5.5x8.5in", "Statement", 13970, 21590},
    {DMPAPER_EXECUTIVE, "na_executive_7.25x10.5in", "Executive", 18415, 26670},
    {DMPAPER_A3, "iso_a3_297x420mm", "A3", 29700, 42000},
    {DMPAPER_A4, "iso_a4_210x297mm", "A4", 21000, 29700},
    {DMPAPER_A5, "iso_a5_148x210mm", "A5", 14800, 21000},
    {DMPAPER_B4, "jis_b4_257x364mm", "B4", 25700, 36400},
    {DMPAPER_B5, "jis_b5_182x257mm", "B5", 18200, 25700},
    {DMPAPER_FOLIO, "na_foolscap_8.5x13in", "FanFoldGermanLegal", 21590, 33020},
    {DMPAPER_ENV_10, "na_number-10_4.125x9.5in", "Env10", 10478, 24130},
    {DMPAPER_ENV_DL, "iso_dl_110x220mm", "EnvDL", 11000, 22000},
    {DMPAPER_ENV_C5, "iso_c5_162x229mm", "EnvC5", 16200, 22900},
    {DMPAPER_ENV_C4, "iso_c4_229x324mm", "EnvC4", 22900, 32400},
    {DMPAPER_ENV_C6, "iso_c6_114x162mm", "EnvC6", 11400, 16200},
    {DMPAPER_ENV_B5, "iso_b5_176x250mm", "ISOB5", 17600, 25000},
    {DMPAPER_ENV_MONARCH, "na_monarch_3.875x7.5in", "EnvMonarch", 9843, 19050},
    {DMPAPER_A2, "iso_a2_420x594mm", "A2", 42000, 59400},
    {DMPAPER_A6, "iso_a6_105x148mm", "A6", 10500, 14800},
};

// The test for equal lengths comes first because std::equal reads as many characters from the
// second string as the first one has.
bool SameName(const std::string& a, const char* b)
{
    const std::string strB(b);
    return a.size() == strB.size() &&
           std::equal(a.begin(), a.end(), strB.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

std::span<const PAPERSIZE> AfxPaperSizes()
{
    return g_papers;
}

const PAPERSIZE* AfxPaperFromNumber(short nPaper)
{
    const auto it = std::find_if(std::begin(g_papers), std::end(g_papers),
                                 [nPaper](const PAPERSIZE& p) { return p.nPaper == nPaper; });
    return it == std::end(g_papers) ? nullptr : &*it;
}

const PAPERSIZE* AfxPaperFromName(const std::string& strName)
{
    const auto it = std::find_if(std::begin(g_papers), std::end(g_papers), [&strName](const PAPERSIZE& p) {
        return SameName(strName, p.pszPwg) || SameName(strName, p.pszName);
    });
    return it == std::end(g_papers) ? nullptr : &*it;
}
