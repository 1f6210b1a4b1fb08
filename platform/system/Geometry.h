// Points, sizes and rectangles in logical or device units.
#pragma once

#include "Types.h"

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x0, int y0) : POINT{x0, y0} {}
    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx0, int cy0) : SIZE{cx0, cy0} {}
    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }
};

// Points() views the four LONGs as two POINTs, (left, top) then (right, bottom), so the class can
// take no further data member or virtual function.
class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    // The right edge is not counted: 10 to 30 is 20 wide. Corners are not put in order, so left 10
    // and right 4 give -6.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // The corners as the two points DPtoLP and LPtoDP convert.
    POINT* Points() { return reinterpret_cast<POINT*>(this); }
};
static_assert(sizeof(CRect) == 2 * sizeof(POINT));
