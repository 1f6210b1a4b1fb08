#include "CommandWords.h"

#include <cstring>

#include "../platform/system/CommandLine.h"
#include "WordCutter.h"

namespace {

// Cuts the line in the order the parse reads it: the program, the switches,
// the file word, the printer name, then blank-cut words to the end.
COMMANDWORDS CutLine(const char* pszLine)
{
    COMMANDWORDS result;
    std::vector<char> szLine(pszLine, pszLine + std::strlen(pszLine) + 1);
    CWordCutter cutter(szLine.data());
    auto take = [&result](const char* pszWord) {
        if (pszWord)
            result.words.emplace_back(pszWord);
        return pszWord;
    };
    if (take(cutter.Next(" "))) {
        // Cutting ended the line after its first word.
        result.strShown = szLine.data();
        const char* pszWord = take(cutter.NextFileWord());
        if (pszWord && std::strcmp(pszWord, "/p") == 0)
            pszWord = take(cutter.NextFileWord());
        if (pszWord && (std::strcmp(pszWord, "/px") == 0 || std::strcmp(pszWord, "/pt") == 0) &&
            take(cutter.NextFileWord()))
            take(cutter.Next("\""));
        if (pszWord)
            while (take(cutter.Next(" "))) {
                // every word to the end of the line
            }
    } else {
        result.strShown = pszLine;
    }
    return result;
}

} // namespace

COMMANDWORDS ReadCommandWords()
{
    if (const std::vector<std::string>* pWords = AfxGetCommandWords()) {
        COMMANDWORDS result;
        result.words = *pWords;
        if (!result.words.empty())
            result.strShown = result.words.front();
        return result;
    }
    return CutLine(GetCommandLineA());
}
