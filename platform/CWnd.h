// Windows as plain C++ objects. A window exists for the framework from its
// creation (m_hWnd is set, messages reach it); the Qt widget that shows it
// is made only when it is first shown or drawn on, so a window that is
// never shown (batch printing) never needs a display.
#pragma once

#include <memory>

#include "CCmdTarget.h"
#include "CString.h"
#include "Geometry.h"

class QWidget;
class CWnd;
using HWND = CWnd*;

struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr; // the frame's creation context
    LPCSTR lpszName = nullptr;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct AfxWidgetDeleter {
    void operator()(QWidget* pWidget) const;
};

class CWnd : public CCmdTarget {
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Handles a message as the window's procedure would: WM_COMMAND goes to
    // OnCommand, other messages to the message map; the result is the handler's.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // A command from a menu, an accelerator or a control. A command that its
    // update handler disables is not carried out.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);

    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual BOOL DestroyWindow();

    BOOL ShowWindow(int nCmdShow);
    virtual BOOL IsWindowVisible() const;
    virtual void GetClientRect(RECT* lpRect) const;
    void SetWindowText(LPCSTR lpszString);
    CString GetWindowText() const { return m_strText; }
    void Invalidate();
    void UpdateWindow();

    // The widget that shows the window, made now if it was not yet.
    QWidget* GetWidget();
    // The widget if it has been made, else null.
    QWidget* GetWidgetIfMade() const { return m_pWidget.get(); }

    HWND m_hWnd = nullptr;

protected:
    // Makes the widget that shows this window; the framework calls it once.
    virtual QWidget* CreateWidget();
    // Applies a show state to the made widget.
    virtual void ShowWidget(int nCmdShow);

    std::unique_ptr<QWidget, AfxWidgetDeleter> m_pWidget;
    CString m_strText;
};

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// The application's main window, or null while there is none.
CWnd* AfxGetMainWnd();
