#include "TextCache.h"

#include <algorithm>

const BYTE* CTextCache::Get(CFile& file, LONG nPos, LONG nCount, BOOL bBackward, LONG& nGot)
{
    const LONG nEnd = m_nStart + m_nLength;
    const BOOL bHit = m_bHeld && nPos >= m_nStart && (nPos + nCount <= nEnd || (m_bToEnd && nPos <= nEnd));
    if (!bHit) {
        if (m_bytes.empty())
            m_bytes.resize(CAPACITY);
        const LONG nFrom = bBackward ? std::max<LONG>(0, nPos + nCount - CAPACITY) : nPos;
        m_bHeld = FALSE; // a read that throws leaves nothing held
        file.Seek(nFrom, CFile::begin);
        m_nLength = static_cast<LONG>(file.Read(m_bytes.data(), CAPACITY));
        m_nStart = nFrom;
        m_bToEnd = m_nLength < CAPACITY;
        m_bHeld = TRUE;
    }
    const LONG nOffset = nPos - m_nStart;
    nGot = std::clamp<LONG>(m_nLength - nOffset, 0, nCount);
    return m_bytes.data() + nOffset;
}
