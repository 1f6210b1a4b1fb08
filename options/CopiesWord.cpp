/*
 * Sets the most copies a job may have and turns its copies word into a count or a refusal message.
 */
#include "CopiesWord.h"

#include <climits>
#include <string>

#include "../platform/spool/ServerLimits.h"

long CopiesLimit()
{
    const long nServer = AfxServerMaxCopies();
    return nServer < SHRT_MAX ? nServer : SHRT_MAX;
}

BOOL ReadCopiesWord(LPCSTR lpszWord, long nLimit, int* pnCopies, CString& strRefusal)
{
    const char* psz = lpszWord;
    while (*psz == ' ' || (*psz >= '\t' && *psz <= '\r'))
        ++psz;
    const bool bNegative = *psz == '-';
    if (*psz == '-' || *psz == '+')
        ++psz;
    // Counted no further than past the limit: a word of any length stays past it.
    long long nCount = 0;
    // With a limit of 500, "99999" stops at 999, so nCount cannot overflow.
    for (; *psz >= '0' && *psz <= '9' && nCount <= nLimit; ++psz)
        nCount = nCount * 10 + (*psz - '0');
    // A negative word is never refused: "-40000" gives one copy.
    if (!bNegative && nCount > nLimit) {
        strRefusal = "numero di copie oltre il limite del server (MaxCopies " + CString(std::to_string(nLimit).c_str()) +
                     "), lavoro rifiutato: \"" + CString(lpszWord) + "\"";
        // *pnCopies keeps its old value here.
        return FALSE;
    }
    *pnCopies = bNegative || nCount == 0 ? 1 : static_cast<int>(nCount);
    return TRUE;
}
