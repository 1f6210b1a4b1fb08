// Control bars of a frame: the toolbar with its buttons and the status bar
// with its panes. They describe the bars; the frame's widget shows them.
#pragma once

#include <vector>

#include "CWnd.h"

class CFrameWnd;
struct AFX_TOOLBARRES;

class CControlBar : public CWnd {
public:
    ~CControlBar() override;

    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    DWORD GetBarStyle() const { return m_dwStyle; }
    void EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }
    DWORD GetDockStyle() const { return m_dwDockStyle; }
    UINT GetDlgCtrlID() const { return m_nID; }
    CFrameWnd* GetParentFrame() const { return m_pFrame; }

    // Shown or hidden with the frame's View commands.
    BOOL IsBarVisible() const { return m_bVisible; }
    void SetBarVisible(BOOL bVisible) { m_bVisible = bVisible; }

protected:
    BOOL CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID);

    CFrameWnd* m_pFrame = nullptr;
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    UINT m_nID = 0;
    BOOL m_bVisible = TRUE;
};

class CToolBar : public CControlBar {
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    // Takes the buttons and their images from a toolbar resource.
    BOOL LoadToolBar(UINT nIDResource);

    const AFX_TOOLBARRES* GetResource() const { return m_pResource; }

private:
    const AFX_TOOLBARRES* m_pResource = nullptr;
};

class CStatusBar : public CControlBar {
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per identifier: ID_SEPARATOR is the message pane, the others
    // show their string while their key is on.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

    const std::vector<UINT>& GetIndicators() const { return m_indicators; }

private:
    std::vector<UINT> m_indicators;
};
