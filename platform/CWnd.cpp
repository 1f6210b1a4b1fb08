/*
 * Gives windows their life cycle and message handling on top of Qt widgets. A window exists once
 * m_hWnd is set, but its widget is made only when GetWidget first needs it, and DestroyWindow ends
 * both. Messages go straight through WindowProc to OnCommand or the message map.
 */
#include "QtText.h"
#include "CWnd.h"

#include <QWidget>

#include "CWinApp.h"
#include "QtApplication.h"

void AfxWidgetDeleter::operator()(QWidget* pWidget) const
{
    // A window may be destroyed by a handler of its own widget: the widget
    // goes once that handler has returned.
    pWidget->hide();
    // Without a parent the widget cannot be deleted along with one before its own deferred
    // deletion runs.
    pWidget->setParent(nullptr);
    pWidget->deleteLater();
}

CWnd::CWnd() = default;

CWnd::~CWnd() = default;

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Commands bypass the message map here and are routed by OnCommand. WM_CLOSE destroys the
    // window only if the map has no entry for it, which is how a frame can refuse to close.
    if (message == WM_COMMAND)
        return OnCommand(wParam, lParam);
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
    // Menu and accelerator commands are first checked against their current state. A disabled one
    // returns TRUE, so it counts as handled although its handler did not run.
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
    m_pWidget.reset();
    // With the handle cleared, GetWidget cannot make a new widget for a destroyed window.
    m_hWnd = nullptr;
    return TRUE;
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    const BOOL bWasVisible = IsWindowVisible();
    // Hiding never makes a widget, while showing makes one if the window exists. The result is the
    // visibility before the call.
    if (nCmdShow == SW_HIDE) {
        if (m_pWidget)
            m_pWidget->hide();
    } else if (m_hWnd) {
        GetWidget();
        ShowWidget(nCmdShow);
    }
    return bWasVisible;
}

// Needs an existing widget, which ShowWindow ensures by calling GetWidget first.
void CWnd::ShowWidget(int nCmdShow)
{
    switch (nCmdShow) {
    case SW_SHOWMAXIMIZED: m_pWidget->showMaximized(); break;
    case SW_SHOWMINIMIZED: m_pWidget->showMinimized(); break;
    default: m_pWidget->show(); break;
    }
}

BOOL CWnd::IsWindowVisible() const
{
    return m_pWidget && m_pWidget->isVisible();
}

void CWnd::GetClientRect(RECT* lpRect) const
{
    if (!lpRect)
        return;
    *lpRect = RECT{0, 0, 0, 0};
    if (m_pWidget)
        *lpRect = RECT{0, 0, m_pWidget->width(), m_pWidget->height()};
}

void CWnd::SetWindowText(LPCSTR lpszString)
{
    // The text is kept because the widget may not exist yet; GetWidget applies it later.
    m_strText = lpszString;
    if (m_pWidget)
        m_pWidget->setWindowTitle(AfxQString(m_strText));
}

void CWnd::Invalidate()
{
    if (m_pWidget)
        m_pWidget->update();
}

void CWnd::UpdateWindow()
{
    // Paints at once, unlike Invalidate, which leaves the paint to the event loop.
    if (m_pWidget)
        m_pWidget->repaint();
}

QWidget* CWnd::GetWidget()
{
    if (!m_pWidget && m_hWnd) {
        // Qt requires its application object before the first widget is constructed.
        AfxEnsureQtApplication();
        m_pWidget.reset(CreateWidget());
        if (m_pWidget && !m_strText.IsEmpty())
            m_pWidget->setWindowTitle(AfxQString(m_strText));
    }
    return m_pWidget.get();
}

QWidget* CWnd::CreateWidget()
{
    return new QWidget;
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return hWnd ? hWnd->SendMessage(Msg, wParam, lParam) : 0;
}

CWnd* AfxGetMainWnd()
{
    CWinApp* pApp = AfxGetApp();
    // Null also after the main frame was destroyed, since its DestroyWindow clears the pointer.
    return pApp ? pApp->m_pMainWnd : nullptr;
}
