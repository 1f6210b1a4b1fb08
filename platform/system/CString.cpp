/*
 * Holds the CString members that need clamping or the string table.
 */
#include "CString.h"

#include "Resources.h"

#include <algorithm>

CString CString::Left(int nCount) const
{
    // On "abc", -1 gives "" and 10 gives "abc".
    const int n = std::clamp(nCount, 0, GetLength());
    return CString(m_str.substr(0, static_cast<size_t>(n)));
}

BOOL CString::LoadString(UINT nID)
{
    *this = AfxLoadString(nID);
    return !IsEmpty();
}
