#include "TextCache.h"

#include <algorithm>

const BYTE* CTextCache::Get(CFile& file, LONG nPos, LONG nCount, BOOL bBackward, LONG& nGot)
{
    // In 64 bits: near the 2 GiB limit a position and a count add up past 32.
    const LONGLONG nEnd = LONGLONG{m_nStart} + m_nLength;
    const LONGLONG nWanted = LONGLONG{nPos} + nCount;
    const BOOL bHit = m_bHeld && nPos >= m_nStart && (nWanted <= nEnd || (m_bToEnd && nPos <= nEnd));
    if (!bHit) {
        const LONG nFrom = bBackward ? static_cast<LONG>(std::max<LONGLONG>(0, nWanted - m_nCapacity)) : nPos;
        const ULONGLONG nFileLength = file.GetLength();
        const LONG nBlock = nFileLength > static_cast<ULONGLONG>(nFrom)
                                ? static_cast<LONG>(std::min<ULONGLONG>(static_cast<ULONGLONG>(m_nCapacity), nFileLength - nFrom))
                                : 0;
        m_bHeld = FALSE; // a read that throws leaves nothing held
        if (nBlock > m_nSize) {
            m_bytes = std::make_unique_for_overwrite<BYTE[]>(static_cast<size_t>(nBlock));
            m_nSize = nBlock;
        }
        file.Seek(nFrom, CFile::begin);
        m_nLength = nBlock > 0 ? static_cast<LONG>(file.Read(m_bytes.get(), static_cast<UINT>(nBlock))) : 0;
        m_nStart = nFrom;
        // A block cut short by the file's end reaches it; a file that grew
        // since is not read further: its text length was fixed before.
        m_bToEnd = m_nLength < m_nCapacity;
        m_bHeld = TRUE;
    }
    const LONG nOffset = nPos - m_nStart;
    nGot = std::clamp<LONG>(m_nLength - nOffset, 0, nCount);
    return nGot > 0 ? m_bytes.get() + nOffset : m_bytes.get();
}
