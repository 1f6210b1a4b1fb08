// The main window: toolbar and status bar, always shown maximised unless
// hidden for batch printing; closing it or the preview ends the program.
#pragma once

#include "../platform/framework/ControlBars.h"
#include "../platform/framework/CFrameWnd.h"

// The status bar's panes: messages, then the lock keys.
extern const UINT g_statusPanes[4];

class CMainFrame : public CFrameWnd {
public:
    static const CRuntimeClass* GetThisClass();
    const CRuntimeClass* GetRuntimeClass() const override;
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ActivateFrame(int nCmdShow = -1) override;

    int OnCreate(CREATESTRUCT* lpcs);
    void OnClose();

    CStatusBar m_statusBar;
    CToolBar m_toolBar;
};
