// The words of the run's command line, as start-up and the view read them.
// Arguments given one by one (the program's argv, a print server's job) are
// one word each, as they came: a word may hold blanks, and a job's word
// stays a word wherever it stands. A command line given as one Windows-style
// line is cut with the view's word rules: at blanks; a file word in double
// quotes to its closing quote; the printer name after "/px" or "/pt" to the
// next double quote.
#pragma once

#include <string>
#include <vector>

struct COMMANDWORDS {
    std::vector<std::string> words; // the program's word first
    // What a message about a missing word shows: the line as far as its first
    // word, the whole line when it has none.
    std::string strShown;
};

COMMANDWORDS ReadCommandWords();
