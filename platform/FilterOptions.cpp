#include "FilterOptions.h"

#include <cups/cups.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "PaperSizes.h"

namespace {

constexpr size_t COPIES_WORD = 0;
constexpr size_t ORIENTATION_WORD = 1;
// What a missing word reads as, for the words before one that is set.
const char* const DEFAULT_WORDS[] = {"1", "P"};

struct OptionsDeleter {
    int nOptions;
    void operator()(cups_option_t* pOptions) const { cupsFreeOptions(nOptions, pOptions); }
};

std::vector<std::string> SplitWords(const char* psz)
{
    std::vector<std::string> words;
    std::string word;
    for (; psz && *psz; ++psz) {
        if (*psz == ' ' || *psz == '\t' || *psz == ',') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += *psz;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

void SetWord(std::vector<std::string>& words, size_t nIndex, const std::string& strValue)
{
    while (words.size() <= nIndex)
        words.emplace_back(words.size() < std::size(DEFAULT_WORDS) ? DEFAULT_WORDS[words.size()] : "");
    words[nIndex] = strValue;
}

// A whole positive number; 0 when the text is anything else.
long PositiveNumber(const char* psz)
{
    if (!psz || *psz < '0' || *psz > '9')
        return 0;
    char* pEnd = nullptr;
    const long n = std::strtol(psz, &pEnd, 10);
    return *pEnd == '\0' && n > 0 ? n : 0;
}

bool IsFalse(const char* psz)
{
    return std::strcmp(psz, "false") == 0 || std::strcmp(psz, "no") == 0 || std::strcmp(psz, "off") == 0;
}

} // namespace

FILTEROPTIONS AfxReadFilterOptions(const char* pszCopies, const char* pszOptions)
{
    cups_option_t* pRaw = nullptr;
    const int nOptions = cupsParseOptions(pszOptions ? pszOptions : "", 0, &pRaw);
    const std::unique_ptr<cups_option_t, OptionsDeleter> options(pRaw, OptionsDeleter{nOptions});

    FILTEROPTIONS result;
    result.words = SplitWords(cupsGetOption("lumo-options", nOptions, pRaw));

    // The job's copies stand for the copies word when the job asks for more
    // than one; one copy leaves the word as it is.
    const long nCopies = PositiveNumber(pszCopies);
    if (nCopies > 1)
        SetWord(result.words, COPIES_WORD, std::to_string(nCopies > 32767 ? 32767 : nCopies));

    // orientation-requested: 3 portrait, 4 landscape, 5 reverse landscape,
    // 6 reverse portrait; "landscape" is 4.
    const char* pszLandscape = cupsGetOption("landscape", nOptions, pRaw);
    const char* pszOrientation = cupsGetOption("orientation-requested", nOptions, pRaw);
    const long nOrientation = PositiveNumber(pszOrientation);
    if (nOrientation >= 3 && nOrientation <= 6)
        SetWord(result.words, ORIENTATION_WORD, nOrientation == 4 || nOrientation == 5 ? "L" : "P");
    else if (pszLandscape && !IsFalse(pszLandscape))
        SetWord(result.words, ORIENTATION_WORD, "L");

    const char* pszPaper = cupsGetOption("PageSize", nOptions, pRaw);
    if (!pszPaper)
        pszPaper = cupsGetOption("media", nOptions, pRaw);
    if (pszPaper) {
        // "media" may list a size with a source and a type: "A4,Tray1".
        const std::string strPaper(pszPaper, std::strcspn(pszPaper, ","));
        result.pPaper = AfxPaperFromName(strPaper);
    }
    return result;
}
