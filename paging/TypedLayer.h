// A layer of a line as the page reader keeps it: the cells typed since the
// line began or since its last CR, and the column the next character goes
// to. A TAB moves that column to the next stop, a backspace one back; a
// character typed where a cell already is gets struck on it.
#pragma once

#include "../platform/system/CString.h"
#include "../platform/system/Types.h"
#include "StrikeCell.h"

class CTypedLayer {
public:
    static constexpr int TAB_STOP = 8;

    CTypedLayer& Append(LPCSTR pch, int nLength)
    {
        if (nLength <= 0)
            return *this;
        // Most text is typed at the end of the layer.
        if (m_nPos == m_strCells.GetLength() && m_strStruck.IsEmpty()) {
            m_strCells.Append(pch, nLength);
            m_nPos += nLength;
            return *this;
        }
        for (int k = 0; k < nLength; ++k)
            Type(pch[k]);
        return *this;
    }
    CTypedLayer& operator+=(char ch)
    {
        if (m_nPos == m_strCells.GetLength() && m_strStruck.IsEmpty()) {
            m_strCells += ch;
            ++m_nPos;
        } else {
            Type(ch);
        }
        return *this;
    }
    // To the next multiple of TAB_STOP, over blank cells.
    void Tab()
    {
        m_nPos = (m_nPos / TAB_STOP + 1) * TAB_STOP;
        Reach(m_nPos);
    }
    // One column back, never before the first.
    void Back()
    {
        if (m_nPos > 0)
            --m_nPos;
    }
    BOOL IsEmpty() const { return m_strCells.IsEmpty(); }
    void Empty()
    {
        m_strCells.Empty();
        m_strStruck.Empty();
        m_nPos = 0;
    }
    // The cells typed; with IsStruck, the layer's own overstrike, as long as
    // the cells, holds what backspaces struck over them.
    CString& GetCells() { return m_strCells; }
    const CString& GetCells() const { return m_strCells; }
    const CString& GetStruck() const { return m_strStruck; }
    BOOL IsStruck() const { return !m_strStruck.IsEmpty(); }

private:
    // Cells up to nEnd, blank where nothing was typed.
    void Reach(int nEnd)
    {
        const int nMore = nEnd - m_strCells.GetLength();
        if (nMore <= 0)
            return;
        m_strCells += CString(' ', nMore);
        if (!m_strStruck.IsEmpty())
            m_strStruck += CString(' ', nMore);
    }
    void Type(char ch)
    {
        if (m_nPos < m_strCells.GetLength()) {
            if (m_strStruck.IsEmpty())
                m_strStruck = CString(' ', m_strCells.GetLength());
            char b = m_strCells[m_nPos];
            char o = m_strStruck[m_nPos];
            StrikeCell(b, o, ch, FALSE);
            m_strCells.SetAt(m_nPos, b);
            m_strStruck.SetAt(m_nPos, o);
        } else {
            m_strCells += ch;
            if (!m_strStruck.IsEmpty())
                m_strStruck += ' ';
        }
        ++m_nPos;
    }

    CString m_strCells;
    CString m_strStruck;
    int m_nPos = 0;
};

// The line that a base layer and the layer typed over it after a CR make
// when a backspace struck in either: each column of the layer over it is
// struck on the base's, the layer's cells filling in an underline mark. The
// stored form of a layered line, or the base alone when nothing is over it.
CString MergeStruckLayers(const CTypedLayer& base, const CTypedLayer& over, char chSeparator);
