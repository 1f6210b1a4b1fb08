// The framework's window classes as plain C++ objects: a view can be made and
// used without any window or display; the framework attaches a widget when it
// creates the window.
#pragma once

#include "Geometry.h"
#include "Types.h"

class CObject {
public:
    virtual ~CObject() = default;
};

class CCmdTarget : public CObject {};

class CWnd : public CCmdTarget {
public:
    // A window without a widget is not shown and has an empty client area.
    virtual BOOL IsWindowVisible() const { return FALSE; }
    virtual void GetClientRect(RECT* lpRect) const { *lpRect = RECT{0, 0, 0, 0}; }
};

class CView : public CWnd {};

class CScrollView : public CView {};

// The application's main window, or null while there is none.
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* pWnd);
