#include "CupsOptions.h"

#include <cups/cups.h>
#include <strings.h>

CCupsOptions::CCupsOptions(const char* pszOptions)
{
    cups_option_t* pOptions = nullptr;
    const int nOptions = cupsParseOptions(pszOptions ? pszOptions : "", 0, &pOptions);
    for (int i = 0; i < nOptions; ++i)
        m_options.emplace_back(pOptions[i].name, pOptions[i].value ? pOptions[i].value : "");
    cupsFreeOptions(nOptions, pOptions);
}

const char* CCupsOptions::Get(const char* pszName) const
{
    for (const auto& [name, value] : m_options)
        // Names compare as cupsGetOption compares them: case aside.
        if (strcasecmp(name.c_str(), pszName) == 0)
            return value.c_str();
    return nullptr;
}
