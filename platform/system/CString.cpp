#include "CString.h"

#include "Resources.h"

#include <algorithm>

CString CString::Left(int nCount) const
{
    const int n = std::clamp(nCount, 0, GetLength());
    return CString(m_str.substr(0, static_cast<size_t>(n)));
}

CString CString::Mid(int nFirst, int nCount) const
{
    const int first = std::clamp(nFirst, 0, GetLength());
    const int rest = GetLength() - first;
    const int n = nCount < 0 ? rest : std::min(nCount, rest);
    return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(n)));
}

BOOL CString::LoadString(UINT nID)
{
    *this = AfxLoadString(nID);
    return !IsEmpty();
}
