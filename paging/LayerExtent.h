// A layer of a line as the page scan keeps it: not its characters, only
// how many cells it takes and how far it prints. It takes the place of the
// reader's string wherever a page is cut, so both cut at the same bytes.
#pragma once

#include "../platform/system/Types.h"

class CLayerExtent {
public:
    CLayerExtent& Append(LPCSTR pch, int nLength)
    {
        for (int k = nLength; k > 0; --k) {
            if (pch[k - 1] != ' ') {
                m_nPrinted = m_nCells + k;
                break;
            }
        }
        m_nCells += nLength > 0 ? nLength : 0;
        return *this;
    }
    // Bytes that are each a cell of their own, a NUL printing nothing.
    void AppendCells(const BYTE* p, int nLength)
    {
        for (int k = nLength; k > 0; --k) {
            if (p[k - 1] != ' ' && p[k - 1] != 0) {
                m_nPrinted = m_nCells + k;
                break;
            }
        }
        m_nCells += nLength > 0 ? nLength : 0;
    }
    CLayerExtent& operator+=(char ch)
    {
        ++m_nCells;
        if (ch != ' ')
            m_nPrinted = m_nCells;
        return *this;
    }
    BOOL IsEmpty() const { return m_nCells == 0; }
    void Empty() { m_nCells = m_nPrinted = 0; }
    // Columns up to the last one that prints something.
    int GetPrintedWidth() const { return m_nPrinted; }

private:
    int m_nCells = 0;
    int m_nPrinted = 0;
};
