// The words of the command line and of the option text, cut in place as the
// C run-time's strtok cuts them: runs of delimiters skipped, the delimiter
// after a word overwritten with NUL, the position kept from one word to the
// next (in the object, not in hidden global state). One rule more: a file
// word that begins with a double quote runs to its closing double quote.
#pragma once

class CWordCutter {
public:
    explicit CWordCutter(char* pszText = nullptr) : m_pNext(pszText) {}

    // Goes on with another text, from its start.
    void Start(char* pszText) { m_pNext = pszText; }
    // The next word, cut at any of the delimiters; null when none is left.
    char* Next(const char* pszDelimiters);
    // The next word cut at blanks. One that begins with a double quote is
    // read as the printer name is: up to its closing double quote, blanks
    // included, without the quotes. The blank after the closing quote ends
    // the word as a blank ends any other, so the words that follow (the
    // printer name too) are read exactly as after an unquoted file word.
    char* NextFileWord();

private:
    char* m_pNext;
};
