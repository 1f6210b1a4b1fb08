// The widest line of a text as it prints, found in one pass: fed the text
// in pieces of any size, it follows the column the next character goes to as
// the page reader does (CR, LF and form feed back to the first, a TAB to the
// next stop, a backspace one back) and keeps the furthest one reached, over
// every layer of a line. It counts both ways the text may be read, by bytes
// and by UTF-8 characters, so one pass serves whichever it turns out to be.
#pragma once

#include <cstddef>

#include "../platform/system/Types.h"

class CColumnScan {
public:
    // Takes the next n bytes of the text; FALSE once a SUB has ended it
    // (nothing after it is looked at).
    BOOL Feed(const BYTE* p, size_t n);
    // The widest line's columns: characters for a UTF-8 text (its byte
    // order mark at the start takes none), bytes otherwise.
    LONGLONG GetWidestLine(BOOL bUtf8) const;

private:
    struct CTyping {
        LONGLONG nColumn = 0;
        LONGLONG nWidest = 0;
        void Reach() { nWidest = nColumn > nWidest ? nColumn : nWidest; }
    };
    // Acts on a byte below 0x20 that moves the column; FALSE for any other.
    BOOL Control(BYTE b);
    void Byte(BYTE b);

    CTyping m_bytes;
    CTyping m_chars;
    BYTE m_head[3] = {};
    LONGLONG m_nFed = 0;
    BOOL m_bEnded = FALSE;
};
