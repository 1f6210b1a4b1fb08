// The frame window: menu bar, toolbar and status bar around the view, the
// window's accelerators, command routing (active view, its document, the
// frame, the application) and the print preview's place in the window.
#pragma once

#include <memory>
#include <vector>

#include "CWnd.h"

class CControlBar;
class CDocTemplate;
class CDocument;
class CFramePeer;
class CView;
struct CRuntimeClass;

struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
};

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the window from the resources of this number (title, menu,
    // accelerators, icon); WM_CREATE reaches OnCreate, which makes the view.
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0, CWnd* pParentWnd = nullptr,
                   CCreateContext* pContext = nullptr);
    // Shows the frame: -1 is the framework's "as it was, or normal".
    virtual void ActivateFrame(int nCmdShow = -1);
    // The views' initial update, then the frame shown unless bMakeVisible is FALSE.
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);

    int OnCreate(CREATESTRUCT* lpcs);
    void OnClose();

    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, BOOL bQueryOnly = FALSE) override;
    BOOL DestroyWindow() override;

    CView* CreateView(CCreateContext* pContext);
    CDocument* GetActiveDocument() const;

    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
    void DockControlBar(CControlBar* pBar);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    CControlBar* GetControlBar(UINT nID) const;

    // View Toolbar and View Status Bar: show or hide the bar, with a check mark.
    void OnBarCheck();
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);

    // The print preview takes the view's place; null gives it back.
    void SetPreviewMode(std::unique_ptr<CView> pPreview);
    CView* GetPreviewView() const { return m_pPreview.get(); }
    // Text of the status bar's message pane; empty shows the idle text.
    void SetMessageText(LPCSTR lpszText);
    // A warning the status bar keeps in red beside the message pane, which
    // the preview's page numbers take; empty hides it.
    void SetStatusWarning(LPCSTR lpszText);
    // What the job did not print as it stands (lines wider than the sheet,
    // characters the face lacks), kept in the same red pane after the
    // warning; empty takes it away.
    void SetJobNote(LPCSTR lpszText);
    // The red pane's text: the warning and the job's note.
    CString GetStatusWarning() const;
    // Asks every command of the menu, toolbar and accelerators for its state.
    void UpdateCommandUI();
    // The window title: the application title and the document's.
    void OnUpdateFrameTitle();

    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }

    UINT m_nIDResource = 0;
    CString m_strTitle;

protected:
    CWindowPeer* CreatePeer(CWindowSystem& system) override;
    void ShowPeer(int nCmdShow) override;

private:
    friend class FrameWidget;
    CFramePeer* FramePeer() const;

    std::vector<std::unique_ptr<CView>> m_views;
    CView* m_pViewActive = nullptr;
    std::vector<CControlBar*> m_bars;
    DWORD m_dwDockStyle = 0;
    std::unique_ptr<CView> m_pPreview;
    // A closed preview lives until no handler of it can still be running.
    std::vector<std::unique_ptr<CView>> m_retiredPreviews;
    CView* m_pViewBeforePreview = nullptr;
    CString m_strMessage;
    CString m_strWarning;
    CString m_strJobNote;
};
