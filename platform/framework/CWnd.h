// Windows as plain C++ objects. A window exists for the framework from its
// creation (m_hWnd is set, messages reach it); its peer, which shows it on
// the screen, is made only when it is first shown or drawn on, so a window
// that is never shown (batch printing) never needs a window system.
#pragma once

#include <memory>

#include "CCmdTarget.h"
#include "../system/CString.h"
#include "../system/Geometry.h"

class CWindowPeer;
class CWindowSystem;
class CWnd;
class QWidget;
using HWND = CWnd*;

struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr; // the frame's creation context
    LPCSTR lpszName = nullptr;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct AfxPeerReleaser {
    void operator()(CWindowPeer* pPeer) const;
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
    void SetWindowText(LPCSTR lpszString);
    void Invalidate();

    // The peer that shows the window, made now if it was not yet; null
    // where there is no window system.
    CWindowPeer* GetPeer();
    // The peer if it has been made, else null.
    CWindowPeer* GetPeerIfMade() const { return m_pPeer.get(); }
    // The toolkit's widget of the peer, if it has been made.
    QWidget* GetWidgetIfMade() const;

    HWND m_hWnd = nullptr;

protected:
    // Makes the peer of this window; the framework calls it once.
    virtual CWindowPeer* CreatePeer(CWindowSystem& system);
    // Applies a show state to the made peer.
    virtual void ShowPeer(int nCmdShow);

    std::unique_ptr<CWindowPeer, AfxPeerReleaser> m_pPeer;
    CString m_strText;
};

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// The application's main window, or null while there is none.
CWnd* AfxGetMainWnd();
