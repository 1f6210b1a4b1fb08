/*
 * Builds the main window and turns its closing into the end of the run. The framework creates it
 * through the runtime class, OnCreate adds the two bars, and ActivateFrame settles how it is
 * shown. OnClose and the preview's close command both post quit code 0.
 */
#include "MainFrame.h"

#include "../platform/system/QuitRequest.h"
#include "../res/Resource.h"

// SetIndicators is passed a literal 4, so a change in the number of panes must be made there too.
const UINT g_statusPanes[4] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

const CRuntimeClass* CMainFrame::GetThisClass()
{
    static const CRuntimeClass runtimeClass = AfxMakeRuntimeClass<CMainFrame>("CMainFrame");
    return &runtimeClass;
}

const CRuntimeClass* CMainFrame::GetRuntimeClass() const
{
    return GetThisClass();
}

const AFX_MSGMAP* CMainFrame::GetThisMessageMap()
{
    static constexpr AFX_MSGMAP_ENTRY entries[] = {
        MapWmCreate<&CMainFrame::OnCreate>(),
        MapWmClose<&CMainFrame::OnClose>(),
    };
    static const AFX_MSGMAP map{CFrameWnd::GetThisMessageMap(), entries};
    return &map;
}

const AFX_MSGMAP* CMainFrame::GetMessageMap() const
{
    return GetThisMessageMap();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(CREATESTRUCT* lpcs)
{
    // The base goes first, and a -1 from any step makes the window's creation fail.
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!m_toolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR) ||
        !m_toolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    if (!m_statusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_statusBar.SetIndicators(g_statusPanes, 4))
        return -1;
    // Adds to the current style, so the CBRS_TOP given at creation is kept.
    m_toolBar.SetBarStyle(m_toolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_toolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_toolBar);
    return 0;
}

void CMainFrame::ActivateFrame(int nCmdShow)
{
    // Always maximised; hidden stays hidden, for batch printing.
    if (nCmdShow != SW_HIDE)
        nCmdShow = SW_SHOWMAXIMIZED;
    // The default -1 is not SW_HIDE either, so it arrives here as SW_SHOWMAXIMIZED.
    CFrameWnd::ActivateFrame(nCmdShow);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The preview's Close ends the program.
    if (wParam == AFX_ID_PREVIEW_CLOSE)
        PostQuitMessage(0);
    return CFrameWnd::OnCommand(wParam, lParam);
}

void CMainFrame::OnClose()
{
    // The quit message is only queued, so the base class still closes the window before the loop
    // ends.
    PostQuitMessage(0);
    CFrameWnd::OnClose();
}
