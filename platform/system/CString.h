// Single-byte string with the MFC CString interface the system uses.
#pragma once

#include <string>

#include "Types.h"

// Wraps a std::string behind an interface of int lengths and C pointers. A null pointer counts as
// empty text when constructing, assigning, joining or comparing, and negative lengths or repeat
// counts give nothing. Conversions from C strings, characters and std::string are implicit, so
// these can be passed where a CString is expected.
class CString {
public:
    CString() = default;
    CString(LPCSTR psz) : m_str(psz ? psz : "") {}
    // Copies exactly nLength bytes, zero bytes included, so pch needs no terminator but must have
    // that many readable.
    CString(LPCSTR pch, int nLength) : m_str(pch, pch + (nLength > 0 ? nLength : 0)) {}
    CString(char ch, int nRepeat = 1) : m_str(nRepeat > 0 ? static_cast<size_t>(nRepeat) : 0, ch) {}
    CString(std::string str) : m_str(std::move(str)) {}

    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    // A negative index turns into a huge size_t, so it throws std::out_of_range just as
    // GetLength() or beyond does.
    char GetAt(int nIndex) const { return m_str.at(static_cast<size_t>(nIndex)); }
    void SetAt(int nIndex, char ch) { m_str.at(static_cast<size_t>(nIndex)) = ch; }
    char operator[](int nIndex) const { return GetAt(nIndex); }

    // The pointer is good until the string changes or dies; C functions stop at an embedded zero
    // byte.
    operator LPCSTR() const { return m_str.c_str(); }
    const std::string& str() const { return m_str; }

    CString& operator=(LPCSTR psz) { m_str = psz ? psz : ""; return *this; }
    CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
    CString& operator+=(LPCSTR psz) { if (psz) m_str += psz; return *this; }
    CString& operator+=(char ch) { m_str += ch; return *this; }
    CString& Append(LPCSTR pch, int nLength) { if (pch && nLength > 0) m_str.append(pch, static_cast<size_t>(nLength)); return *this; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
    friend CString operator+(const CString& a, LPCSTR b) { return CString(a.m_str + (b ? b : "")); }
    friend CString operator+(LPCSTR a, const CString& b) { return CString((a ? a : "") + b.m_str); }
    friend CString operator+(const CString& a, char ch) { return CString(a.m_str + ch); }

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, LPCSTR b) { return a.m_str == (b ? b : ""); }

    // The string of the string table with this number; FALSE when there is none.
    BOOL LoadString(UINT nID);

    CString Left(int nCount) const;

private:
    std::string m_str;
};
