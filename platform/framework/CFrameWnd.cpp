/*
 * Builds the frame window and ties its views, bars, commands and preview together. LoadFrame sends
 * WM_CREATE, OnCreate makes the view, and InitialUpdateFrame updates the views and shows the
 * frame. The frame owns its views and previews but holds control bars as bare pointers. While a
 * preview is open it is the active view, and the view it replaced waits in m_pViewBeforePreview.
 * The status texts are stored in the frame first, then the peer is told if there is one.
 */
#include "CFrameWnd.h"

#include <algorithm>

#include "CDocument.h"
#include "CView.h"
#include "CWinApp.h"
#include "ControlBars.h"
#include "WindowSystem.h"
#include "../system/QuitRequest.h"
#include "../system/Resources.h"

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // Inside the destructor this calls CFrameWnd's own version, which returns at once when m_hWnd
    // is null.
    DestroyWindow();
}

const AFX_MSGMAP* CFrameWnd::GetThisMessageMap()
{
    static constexpr AFX_MSGMAP_ENTRY entries[] = {
        MapWmCreate<&CFrameWnd::OnCreate>(),
        MapWmClose<&CFrameWnd::OnClose>(),
        MapCommand<&CFrameWnd::OnBarCheck>(ID_VIEW_TOOLBAR),
        MapUpdateUI<&CFrameWnd::OnUpdateControlBarMenu>(ID_VIEW_TOOLBAR),
        MapCommand<&CFrameWnd::OnBarCheck>(ID_VIEW_STATUS_BAR),
        MapUpdateUI<&CFrameWnd::OnUpdateControlBarMenu>(ID_VIEW_STATUS_BAR),
    };
    static const AFX_MSGMAP map{CWnd::GetThisMessageMap(), entries};
    return &map;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* /*pParentWnd*/, CCreateContext* pContext)
{
    if (m_hWnd)
        return FALSE;
    m_nIDResource = nIDResource;
    m_strTitle = AfxExtractSubString(AfxLoadString(nIDResource), 0);
    CREATESTRUCT cs;
    // cs and the context it points to live only for this call, so handlers of WM_CREATE must not
    // keep either pointer.
    cs.lpCreateParams = pContext;
    cs.lpszName = m_strTitle;
    cs.style = dwDefaultStyle;
    if (!PreCreateWindow(cs))
        return FALSE;
    // Set before WM_CREATE because DestroyWindow does nothing without it, and the failure path
    // below relies on DestroyWindow to clean up.
    m_hWnd = this;
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    OnUpdateFrameTitle();
    return TRUE;
}

int CFrameWnd::OnCreate(CREATESTRUCT* lpcs)
{
    auto* pContext = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    // A context without a view class is no error: the frame is then created without a view.
    if (pContext && pContext->m_pNewViewClass && !CreateView(pContext))
        return -1;
    return 0;
}

CView* CFrameWnd::CreateView(CCreateContext* pContext)
{
    std::unique_ptr<CView> pView = AfxCreateObject<CView>(pContext->m_pNewViewClass);
    if (!pView)
        return nullptr;
    CREATESTRUCT cs;
    if (!pView->PreCreateWindow(cs))
        return nullptr;
    pView->m_pParentFrame = this;
    pView->m_hWnd = pView.get();
    if (pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(pView.get());
    // pView is empty after the move, so the code below reaches the view through m_views. The first
    // view made becomes the active one.
    m_views.push_back(std::move(pView));
    if (!m_pViewActive)
        m_pViewActive = m_views.back().get();
    return m_views.back().get();
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    // During a preview the document comes from the view set aside, so the title and the save
    // question still concern the open file.
    CView* pView = m_pViewBeforePreview ? m_pViewBeforePreview : m_pViewActive;
    return pView ? pView->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* /*pDoc*/, BOOL bMakeVisible)
{
    if (!m_pViewActive && !m_views.empty())
        m_pViewActive = m_views.front().get();
    for (const auto& pView : m_views)
        pView->OnInitialUpdate();
    OnUpdateFrameTitle();
    if (!bMakeVisible)
        return;
    int nCmdShow = -1;
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
        // The start-up show command serves once. If it is 3, the first showing uses 3 and the next
        // gets -1, which ActivateFrame turns into SW_SHOWNORMAL.
        nCmdShow = pApp->m_nCmdShow;
        pApp->m_nCmdShow = -1;
    }
    ActivateFrame(nCmdShow);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1)
        nCmdShow = SW_SHOWNORMAL;
    ShowWindow(nCmdShow);
    if (CWindowPeer* pPeer = GetPeerIfMade())
        pPeer->Activate();
}

void CFrameWnd::ShowPeer(int nCmdShow)
{
    CWnd::ShowPeer(nCmdShow);
    UpdateCommandUI();
}

void CFrameWnd::OnClose()
{
    // While the preview is shown, closing ends the preview only.
    if (m_pPreview) {
        m_pPreview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
        return;
    }
    if (CDocument* pDoc = GetActiveDocument(); pDoc && !pDoc->SaveModified())
        return;
    DestroyWindow();
}

BOOL CFrameWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Children first: their widgets must not be deleted with the frame's.
    if (m_pPreview)
        m_retiredPreviews.push_back(std::move(m_pPreview));
    for (const auto& pPreview : m_retiredPreviews)
        pPreview->DestroyWindow();
    for (const auto& pView : m_views)
        pView->DestroyWindow();
    // m_pViewActive still points to the preview here, so the view behind it becomes active again.
    if (m_pViewBeforePreview) {
        m_pViewActive = m_pViewBeforePreview;
        m_pViewBeforePreview = nullptr;
    }
    CWnd::DestroyWindow();
    // The application ends when its main window is gone.
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->m_pMainWnd == this) {
        pApp->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    return TRUE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, BOOL bQueryOnly)
{
    // The first target to return TRUE ends the routing. With a preview open, the preview is asked
    // here and the view behind it is not.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pCmdUI, bQueryOnly))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pCmdUI, bQueryOnly))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pCmdUI, bQueryOnly);
}

void CFrameWnd::DockControlBar(CControlBar* pBar)
{
    if (pBar)
        pBar->SetBarStyle(pBar->GetBarStyle() | CBRS_ALIGN_TOP);
}

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // A bar is listed once. It must leave through RemoveControlBar before it is deleted, or
    // GetControlBar would follow a dangling pointer.
    if (pBar && std::find(m_bars.begin(), m_bars.end(), pBar) == m_bars.end())
        m_bars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), pBar), m_bars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    for (CControlBar* pBar : m_bars)
        if (pBar->GetDlgCtrlID() == nID)
            return pBar;
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL /*bDelay*/)
{
    if (!pBar)
        return;
    pBar->SetBarVisible(bShow);
    if (CFramePeer* pPeer = FramePeer())
        pPeer->UpdateBars();
}

void CFrameWnd::OnBarCheck()
{
    // One handler serves both bars: a bar's control id equals the id of the command that toggles
    // it. This works only while OnCmdMsg is running the command, since the id is reset afterwards.
    if (CControlBar* pBar = GetControlBar(AfxGetCurrentCommandId()))
        ShowControlBar(pBar, !pBar->IsBarVisible(), FALSE);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    if (!pBar) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->SetCheck(pBar->IsBarVisible() ? 1 : 0);
}

void CFrameWnd::SetPreviewMode(std::unique_ptr<CView> pPreview)
{
    // Called for its effect, since FramePeer only returns a peer that has already been made.
    GetPeer();
    CFramePeer* pPeer = FramePeer();
    if (pPreview) {
        // A second preview is refused while one is open, and the view passed in is destroyed on
        // return.
        if (m_pPreview)
            return;
        m_pViewBeforePreview = m_pViewActive;
        m_pPreview = std::move(pPreview);
        m_pViewActive = m_pPreview.get();
        if (pPeer)
            pPeer->ShowCentral(*m_pPreview);
        return;
    }
    if (!m_pPreview)
        return;
    if (pPeer) {
        // The peer lets go of the preview before its window is destroyed, so it does not keep a
        // central view that is gone.
        if (CWindowPeer* pPreviewPeer = m_pPreview->GetPeerIfMade())
            pPreviewPeer->ClearFocus();
        pPeer->ForgetCentral(*m_pPreview);
    }
    m_pPreview->DestroyWindow();
    // Retired instead of deleted, because OnClose sends the close command to the preview itself:
    // this call can come from inside one of its handlers.
    m_retiredPreviews.push_back(std::move(m_pPreview));
    m_pViewActive = m_pViewBeforePreview;
    m_pViewBeforePreview = nullptr;
    SetMessageText("");
    if (pPeer && m_pViewActive)
        pPeer->ShowCentral(*m_pViewActive);
}

void CFrameWnd::SetMessageText(LPCSTR lpszText)
{
    m_strMessage = lpszText;
    if (CFramePeer* pPeer = FramePeer())
        pPeer->ShowMessage();
}

void CFrameWnd::SetStatusWarning(LPCSTR lpszText)
{
    m_strWarning = lpszText;
    if (CFramePeer* pPeer = FramePeer())
        pPeer->ShowMessage();
}

void CFrameWnd::SetJobNote(LPCSTR lpszText)
{
    m_strJobNote = lpszText;
    if (CFramePeer* pPeer = FramePeer())
        pPeer->ShowMessage();
}

CString CFrameWnd::GetStatusWarning() const
{
    // With one text empty, plain joining gives the other alone; "A" and "B" together give "A   B".
    if (m_strWarning.IsEmpty() || m_strJobNote.IsEmpty())
        return m_strWarning + m_strJobNote;
    return m_strWarning + "   " + m_strJobNote;
}

void CFrameWnd::UpdateCommandUI()
{
    if (CFramePeer* pPeer = FramePeer(); pPeer && m_hWnd)
        pPeer->UpdateCommandStates();
}

void CFrameWnd::OnUpdateFrameTitle()
{
    CString strTitle = m_strTitle;
    // A frame title "App" and a document "a.txt" give "App - a.txt"; without a document title,
    // "App" stands alone.
    if (CDocument* pDoc = GetActiveDocument(); pDoc && !pDoc->GetTitle().IsEmpty())
        strTitle += " - " + pDoc->GetTitle();
    SetWindowText(strTitle);
}

CWindowPeer* CFrameWnd::CreatePeer(CWindowSystem& system)
{
    return system.CreateFramePeer(*this);
}

CFramePeer* CFrameWnd::FramePeer() const
{
    // Made by CreatePeer above.
    return static_cast<CFramePeer*>(GetPeerIfMade());
}
