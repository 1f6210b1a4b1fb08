// UTF-8 as a line-printer text holds it: one character at a time, and a
// check of a whole text, read in pieces, for being UTF-8 at all.
#pragma once

#include <cstddef>

#include "Types.h"

// Decodes the sequence at p, of which n bytes are at hand: returns its
// length and sets ch. A sequence that is ill-formed or cut by n gives 1 and
// U+FFFD, so that the next byte is looked at afresh.
int AfxDecodeUtf8(const BYTE* p, size_t n, char32_t& ch);

// Whether a byte begins a sequence (is not a continuation byte).
inline bool AfxIsUtf8Lead(BYTE b)
{
    return (b & 0xC0) != 0x80;
}

// How many of the n bytes at p make whole sequences: n, less the bytes of
// a sequence that n cuts short at the end.
size_t AfxUtf8WholeLength(const BYTE* p, size_t n);

// Checks a text fed to it in pieces of any size.
class CUtf8Check {
public:
    void Feed(const BYTE* p, size_t n);
    // Well-formed to its end, and holding at least one sequence of more
    // than one byte: a text that plain ASCII would read the same is not
    // called UTF-8.
    BOOL IsUtf8() const { return !m_bBroken && m_nNeed == 0 && m_bMultiByte; }
    BOOL IsBroken() const { return m_bBroken; }

private:
    int m_nNeed = 0;      // continuation bytes still due
    BYTE m_nLow = 0x80;   // range of the next continuation byte
    BYTE m_nHigh = 0xBF;
    BOOL m_bBroken = FALSE;
    BOOL m_bMultiByte = FALSE;
};
