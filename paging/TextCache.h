// The bytes of the text most recently read, kept so that the page reader's
// windows come out of memory: a short page costs no read of its own, and
// stepping back through pages reads the file once per block, not per page.
#pragma once

#include <memory>

#include "../platform/system/CFile.h"
#include "../platform/system/Types.h"

class CTextCache {
public:
    // Enough for a page's window and the search before it, with room to
    // spare for the pages around them.
    static constexpr LONG CAPACITY = 80000;

    // Blocks of nCapacity bytes; a scan through the whole text reads larger ones.
    explicit CTextCache(LONG nCapacity = CAPACITY) : m_nCapacity(nCapacity) {}

    // The bytes of the file from nPos on: nCount of them, fewer only where the
    // file ends (nGot tells). Bytes not held are read from the file in one
    // block that starts at nPos, or, bBackward, that ends nCount bytes after
    // it, so that the pages before it are held too. nCount <= the capacity.
    const BYTE* Get(CFile& file, LONG nPos, LONG nCount, BOOL bBackward, LONG& nGot);

    // Forgets what was read: the next Get reads the file again.
    void Forget() { m_nLength = 0; m_bHeld = FALSE; }

private:
    // Sized to the block read, so a short text costs a short buffer.
    std::unique_ptr<BYTE[]> m_bytes;
    LONG m_nCapacity;
    LONG m_nSize = 0;
    LONG m_nStart = 0;      // file offset of m_bytes[0]
    LONG m_nLength = 0;     // bytes held
    BOOL m_bToEnd = FALSE;  // the block held reaches the end of the file
    BOOL m_bHeld = FALSE;
};
