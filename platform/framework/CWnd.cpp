/*
 * Delivers messages to window objects and manages the peer that puts them on the screen.
 * SendMessage enters WindowProc, which passes commands through OnCommand to the OnCmdMsg routing.
 * GetPeer makes a peer only while m_hWnd is set, and DestroyWindow clears both. A title set before
 * there is a peer waits in m_strText until GetPeer applies it.
 */
#include "CWnd.h"

#include "CWinApp.h"
#include "WindowSystem.h"

void AfxPeerReleaser::operator()(CWindowPeer* pPeer) const
{
    // A window may be destroyed by a handler of its own peer: the peer goes
    // once that handler has returned.
    pPeer->Release();
}

CWnd::CWnd() = default;

CWnd::~CWnd() = default;

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        return OnCommand(wParam, lParam);
    // A mapped WM_CLOSE handler replaces the default below, so it must call DestroyWindow itself
    // if the window is to close.
    if (const AFX_MSGMAP_ENTRY* pEntry = FindMessageEntry(message))
        return pEntry->pfn(this, wParam, lParam);
    if (message == WM_CLOSE)
        DestroyWindow();
    return 0;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM /*lParam*/)
{
    const UINT nID = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    // Other codes come from controls and skip the enabled check. A disabled command returns TRUE,
    // so the caller sees it as handled.
    if (nCode == CN_MENU || nCode == CN_ACCELERATOR) {
        CCmdUI state;
        state.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state);
        if (!state.m_bEnabled)
            return TRUE;
    }
    return OnCmdMsg(nID, CN_COMMAND, nullptr);
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& /*cs*/)
{
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // With m_hWnd cleared as well, GetPeer cannot make a new peer, and a second call returns
    // FALSE.
    m_pPeer.reset();
    m_hWnd = nullptr;
    return TRUE;
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    const BOOL bWasVisible = IsWindowVisible();
    // Hiding never makes a peer; showing does, through GetPeer, provided the window has been
    // created.
    if (nCmdShow == SW_HIDE) {
        if (m_pPeer)
            m_pPeer->Hide();
    } else if (m_hWnd && GetPeer()) {
        ShowPeer(nCmdShow);
    }
    return bWasVisible;
}

void CWnd::ShowPeer(int nCmdShow)
{
    m_pPeer->Show(nCmdShow);
}

BOOL CWnd::IsWindowVisible() const
{
    return m_pPeer && m_pPeer->IsVisible();
}

void CWnd::SetWindowText(LPCSTR lpszString)
{
    m_strText = lpszString;
    if (m_pPeer)
        m_pPeer->SetTitle(m_strText);
}

void CWnd::Invalidate()
{
    if (m_pPeer)
        m_pPeer->Invalidate();
}

CWindowPeer* CWnd::GetPeer()
{
    if (!m_pPeer && m_hWnd) {
        if (CWindowSystem* pSystem = AfxGetWindowSystem())
            m_pPeer.reset(CreatePeer(*pSystem));
        if (m_pPeer && !m_strText.IsEmpty())
            m_pPeer->SetTitle(m_strText);
    }
    return m_pPeer.get();
}

QWidget* CWnd::GetWidgetIfMade() const
{
    return m_pPeer ? m_pPeer->Widget() : nullptr;
}

CWindowPeer* CWnd::CreatePeer(CWindowSystem& /*system*/)
{
    // A plain window is never shown by itself: its frame shows it.
    return nullptr;
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return hWnd ? hWnd->SendMessage(Msg, wParam, lParam) : 0;
}

CWnd* AfxGetMainWnd()
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->m_pMainWnd : nullptr;
}
