/*
 * Ties toolbars and status bars to their frame. Both Create methods go through CreateBar, which
 * records the style and adds the bar to the frame; the destructor removes it. Buttons and panes
 * are supplied separately, by LoadToolBar and SetIndicators.
 */
#include "ControlBars.h"

#include "CFrameWnd.h"
#include "../system/Resources.h"

CControlBar::~CControlBar()
{
    if (m_pFrame)
        m_pFrame->RemoveControlBar(this);
}

BOOL CControlBar::CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    auto* pFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
    // The parent must be a CFrameWnd, and m_hWnd being set marks a bar already created, so none is
    // added twice.
    if (!pFrame || m_hWnd)
        return FALSE;
    m_pFrame = pFrame;
    m_dwStyle = dwStyle;
    m_nID = nID;
    // Visibility is read from the style only here; a later SetBarStyle leaves it alone.
    m_bVisible = (dwStyle & WS_VISIBLE) != 0;
    m_hWnd = this;
    pFrame->AddControlBar(this);
    return TRUE;
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateBar(pParentWnd, dwStyle, nID);
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    m_pResource = AfxFindToolBar(nIDResource);
    return m_pResource != nullptr;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateBar(pParentWnd, dwStyle, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    if (!lpIDArray || nIDCount < 1)
        return FALSE;
    m_indicators.assign(lpIDArray, lpIDArray + nIDCount);
    // Every pane but the message pane needs its string.
    for (UINT nID : m_indicators)
        if (nID != ID_SEPARATOR && AfxLoadString(nID).IsEmpty())
            return FALSE;
    return TRUE;
}
