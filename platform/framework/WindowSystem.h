// What the framework asks of a window system: the windows' screen peers,
// message boxes, the print dialog, the progress dialog, the message loop.
// The framework itself draws nothing on a screen; the window system is a
// library of its own (Qt Widgets), loaded the first time a window, a box or
// a dialog is really needed, so that batch jobs and the print server's
// filter never load it.
#pragma once

#include <memory>
#include <string>

#include "../system/Geometry.h"
#include "../system/Types.h"

class CDialog;
class CFrameWnd;
class CScrollView;
class CView;
class CWnd;
class QWidget;
struct PRINTDLGA;

// A window as it is shown: made when the window is first shown or drawn on.
class CWindowPeer {
public:
    // The toolkit's widget (tests and the window system itself look at it).
    virtual QWidget* Widget() = 0;
    virtual void Show(int nCmdShow) = 0;
    virtual void Hide() = 0;
    virtual BOOL IsVisible() const = 0;
    virtual void SetTitle(LPCSTR lpszTitle) = 0;
    virtual void Invalidate() = 0;
    // Brought to the front with the keyboard.
    virtual void Activate() = 0;
    virtual void ClearFocus() = 0;
    // The window is gone: the peer goes once no handler of its own still runs.
    virtual void Release() = 0;

protected:
    ~CWindowPeer() = default;
};

class CFramePeer : public CWindowPeer {
public:
    // The view (or the print preview) shown in the frame's middle.
    virtual void ShowCentral(CWnd& view) = 0;
    virtual void ForgetCentral(CWnd& view) = 0;
    // The status bar's message and red panes, from the frame's texts.
    virtual void ShowMessage() = 0;
    // Menu, toolbar and status bar shown or hidden as the frame says.
    virtual void UpdateBars() = 0;
    // Every command of the menu, toolbar and keys asked for its state.
    virtual void UpdateCommandStates() = 0;

protected:
    ~CFramePeer() = default;
};

class CScrollPeer : public CWindowPeer {
public:
    // The scroll bars follow the view's sizes.
    virtual void UpdateBars() = 0;
    // Scroll position in device pixels.
    virtual POINT ScrollPosition() const = 0;

protected:
    ~CScrollPeer() = default;
};

class CDialogPeer : public CWindowPeer {
public:
    // Runs the dialog until EndDialog.
    virtual void Exec() = 0;
    virtual void Done(int nResult) = 0;

protected:
    ~CDialogPeer() = default;
};

// The dialog a job shows while it prints, with Cancel.
class CProgressPeer {
public:
    virtual ~CProgressPeer() = default;
    virtual void SetLabel(LPCSTR lpszText) = 0;
    virtual BOOL WasCancelled() const = 0;
    virtual void Close() = 0;
};

class CWindowSystem {
public:
    // Peers of the framework's windows.
    virtual CWindowPeer* CreateViewPeer(CView& view) = 0;
    virtual CScrollPeer* CreateScrollViewPeer(CScrollView& view) = 0;
    virtual CFramePeer* CreateFramePeer(CFrameWnd& frame) = 0;
    virtual CDialogPeer* CreateDialogPeer(CDialog& dialog, CWnd* pParentWnd) = 0;

    // Opens the print preview of a view in its frame.
    virtual void ShowPreview(CView& printView) = 0;
    // The print dialog, or Print Setup: IDOK with the choice in the record,
    // or IDCANCEL with the record unchanged.
    virtual int RunPrintDialog(PRINTDLGA& pd, BOOL bSetup) = 0;
    // The file the user chose to open; empty when none.
    virtual std::string ChooseFileToOpen(CWnd* pParentWnd) = 0;
    virtual void ShowMessageBox(LPCSTR lpszCaption, LPCSTR lpszText, BOOL bInformation) = 0;
    virtual std::unique_ptr<CProgressPeer> CreateProgress(CWnd& mainWnd, LPCSTR lpszTitle, LPCSTR lpszLabel) = 0;

    // TRUE when windows and boxes are shown on a real display.
    virtual BOOL HasDisplay() = 0;
    // TRUE when a window can be shown to someone: on a display, or on the
    // platform the caller chose (tests drive windows offscreen).
    virtual BOOL CanShowWindows() = 0;
    // Modal dialogs run only where someone can answer them.
    virtual BOOL CanRunDialogs() = 0;
    // The screen's resolution in pixels per inch.
    virtual int ScreenDpi() = 0;

    // The message loop, until the quit request.
    virtual void RunMessageLoop() = 0;
    // Lets pending messages run (repaints, a Cancel button).
    virtual void ProcessMessages() = 0;
    // Deletes the peers of closed windows now that no handler of theirs runs.
    virtual void DeleteClosedPeers() = 0;

protected:
    ~CWindowSystem() = default;
};

// The window system, loaded on first use. Null where windows can never be
// shown: in the print server's filter, or when the library cannot be loaded
// (said once on standard error).
CWindowSystem* AfxGetWindowSystem();
// The window system if it is loaded already; never loads it.
CWindowSystem* AfxGetLoadedWindowSystem();
// TRUE when a window can be shown to someone (the window system's
// CanShowWindows); FALSE where there is no window system.
BOOL AfxCanShowWindows();
// TRUE when a display may be there to show windows on: one is named
// (DISPLAY, WAYLAND_DISPLAY) or the caller chose a platform that is not a
// headless one. Asking loads nothing.
BOOL AfxMayHaveDisplay();

// The entry of the window system library, and its name.
extern "C" CWindowSystem* LumoWindowSystem();
inline constexpr const char* LUMO_WINDOW_SYSTEM_ENTRY = "LumoWindowSystem";
