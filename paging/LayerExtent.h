// A layer of a line as the page scan keeps it: not its characters, only
// how many cells it takes, how far it prints and the column the next
// character goes to. It takes the place of the reader's layer wherever a
// page is cut, so both cut at the same bytes.
#pragma once

#include <algorithm>

#include "../platform/system/Types.h"
#include "TypedLayer.h"

class CLayerExtent {
public:
    CLayerExtent& Append(LPCSTR pch, int nLength)
    {
        for (int k = nLength; k > 0; --k) {
            if (pch[k - 1] != ' ') {
                m_nPrinted = std::max(m_nPrinted, m_nPos + k);
                break;
            }
        }
        Advance(nLength);
        return *this;
    }
    // Bytes that are each a cell of their own, a NUL printing nothing.
    void AppendCells(const BYTE* p, int nLength)
    {
        for (int k = nLength; k > 0; --k) {
            if (p[k - 1] != ' ' && p[k - 1] != 0) {
                m_nPrinted = std::max(m_nPrinted, m_nPos + k);
                break;
            }
        }
        Advance(nLength);
    }
    CLayerExtent& operator+=(char ch)
    {
        if (ch != ' ')
            m_nPrinted = std::max(m_nPrinted, m_nPos + 1);
        Advance(1);
        return *this;
    }
    void Tab() { Advance(CTypedLayer::TAB_STOP - m_nPos % CTypedLayer::TAB_STOP); }
    void Back()
    {
        if (m_nPos > 0)
            --m_nPos;
    }
    BOOL IsEmpty() const { return m_nCells == 0; }
    void Empty() { m_nCells = m_nPrinted = m_nPos = 0; }
    // Columns up to the last one that prints something.
    int GetPrintedWidth() const { return m_nPrinted; }

private:
    void Advance(int nLength)
    {
        m_nPos += nLength > 0 ? nLength : 0;
        m_nCells = std::max(m_nCells, m_nPos);
    }

    int m_nCells = 0;
    int m_nPrinted = 0;
    int m_nPos = 0;
};
