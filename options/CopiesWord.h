// The copies a job asks for, by its copies word: one rule for the program and
// the print server's filter. A count from 1 to the limit; 0, a negative
// number or a word without digits asks for one copy, as 0 always has; a
// count past the limit refuses the job, and no count ever wraps around into
// a small one.
#pragma once

#include "../platform/system/CString.h"
#include "../platform/system/Types.h"

// The most copies a job may ask for: the print server's MaxCopies, and never
// more than a device mode's copies can carry (32767).
long CopiesLimit();

// Reads the word (a sign, then the digits up to the first other character,
// as the other number words are read) into *pnCopies. FALSE, with the
// message that refuses the job, when it asks for more than nLimit.
BOOL ReadCopiesWord(LPCSTR lpszWord, long nLimit, int* pnCopies, CString& strRefusal);
