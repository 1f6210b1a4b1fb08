/*
 * Cuts words in place from the caller's buffer, each call resuming at m_pNext, so returned words
 * live only as long as that buffer.
 */
#include "WordCutter.h"

#include <cstring>

char* CWordCutter::Next(const char* pszDelimiters)
{
    if (!m_pNext)
        return nullptr;
    char* pszWord = m_pNext + std::strspn(m_pNext, pszDelimiters);
    char* pszEnd = pszWord + std::strcspn(pszWord, pszDelimiters);
    if (*pszEnd) {
        *pszEnd = '\0';
        m_pNext = pszEnd + 1;
    } else {
        // Staying on the NUL makes later calls return null.
        m_pNext = pszEnd;
    }
    return *pszWord ? pszWord : nullptr;
}

char* CWordCutter::NextFileWord()
{
    if (!m_pNext)
        return nullptr;
    m_pNext += std::strspn(m_pNext, " ");
    if (*m_pNext != '"')
        return Next(" ");
    char* pszWord = Next("\"");
    if (*m_pNext == ' ')
        ++m_pNext;
    return pszWord;
}
