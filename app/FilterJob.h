// Lumo as a CUPS filter: "lumotopdf job-id user title copies options [file]".
// The text (the file, else standard input) is printed as "lumo /p" prints
// it, with the option words of the job, into a PDF on standard output.
// Messages go to standard error as the server's "ERROR:" lines; the exit
// status is 0 only when the whole PDF was written.
//
// The words are the job option "lumo-options" (a queue's default comes from
// "lumo-options-default"), cut at blanks, tabs and commas, with the standard
// options that mean the same: the job's copies (made after the filter, by
// CUPS's filters or the printer: the PDF holds one), "landscape" and
// "orientation-requested", the paper of "PageSize" or "media". The form
// word names a bitmap of the server's forms folders.
#pragma once

#include <string>
#include <vector>

struct PAPERSIZE;

struct FILTEROPTIONS {
    std::vector<std::string> words; // the option words, as lumo reads them after the text
    const PAPERSIZE* pPaper = nullptr; // the paper asked for; null: the default
    bool bCopiesAfter = false; // the job's own copies, made after the filter
};

// pszCopies is the filter's copies argument, pszOptions its options argument.
FILTEROPTIONS ReadFilterOptions(const char* pszCopies, const char* pszOptions);

int FilterJobMain(int argc, char** argv);
