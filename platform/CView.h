// The framework's window classes as plain C++ objects: a view can be made and
// used without any window or display; the framework attaches a widget when it
// creates the window.
#pragma once

class CObject {
public:
    virtual ~CObject() = default;
};

class CCmdTarget : public CObject {};

class CWnd : public CCmdTarget {};

class CView : public CWnd {};

class CScrollView : public CView {};
