// What a print server's job asks of Lumo: the option words (copies,
// orientation, font, weight, slant, pitch, form, form position and size) as
// the job option "lumo-options" gives them (a queue's default comes from
// "lumo-options-default"), with the standard options that mean the same:
// the job's copies, "landscape" and "orientation-requested", the paper of
// "PageSize" or "media".
#pragma once

#include <string>
#include <vector>

struct PAPERSIZE;

struct FILTEROPTIONS {
    std::vector<std::string> words; // the option words, as lumo reads them after the text
    const PAPERSIZE* pPaper = nullptr; // the paper asked for; null: the default
};

// pszCopies is the filter's copies argument, pszOptions its options argument.
FILTEROPTIONS AfxReadFilterOptions(const char* pszCopies, const char* pszOptions);
