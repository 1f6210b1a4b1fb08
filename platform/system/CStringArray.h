// Growable array of CString with the MFC CStringArray interface the system uses.
#pragma once

#include <vector>

#include "CString.h"

class CStringArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetUpperBound() const { return GetSize() - 1; }
    // The growth step is accepted for the familiar signature; std::vector manages growth.
    void SetSize(int nNewSize, int nGrowBy = -1);

    const CString& GetAt(int nIndex) const { return m_items.at(static_cast<size_t>(nIndex)); }
    void SetAt(int nIndex, const CString& str) { m_items.at(static_cast<size_t>(nIndex)) = str; }
    CString& ElementAt(int nIndex) { return m_items.at(static_cast<size_t>(nIndex)); }
    const CString& operator[](int nIndex) const { return GetAt(nIndex); }
    CString& operator[](int nIndex) { return ElementAt(nIndex); }
    int Add(const CString& str) { m_items.push_back(str); return GetUpperBound(); }

private:
    std::vector<CString> m_items;
};
