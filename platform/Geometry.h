// Points and sizes in logical or device units, as the framework passes them.
#pragma once

#include "Types.h"

class CSize {
public:
    CSize() = default;
    CSize(LONG initCX, LONG initCY) : cx(initCX), cy(initCY) {}

    friend bool operator==(const CSize& a, const CSize& b) { return a.cx == b.cx && a.cy == b.cy; }

    LONG cx = 0;
    LONG cy = 0;
};

class CPoint {
public:
    CPoint() = default;
    CPoint(LONG initX, LONG initY) : x(initX), y(initY) {}

    friend bool operator==(const CPoint& a, const CPoint& b) { return a.x == b.x && a.y == b.y; }

    LONG x = 0;
    LONG y = 0;
};
