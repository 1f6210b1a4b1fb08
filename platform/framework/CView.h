// Views: the window that shows a document and carries out its printing and
// print preview. A view is a plain C++ object; the framework attaches a
// widget when the window is first shown.
#pragma once

#include "CWnd.h"
#include "../system/Geometry.h"

class CDC;
class CDocument;
class CFrameWnd;
class CPreviewView;
class CPrintInfo;
class CScrollPeer;

class CView : public CWnd {
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const { return m_pParentFrame; }

    virtual void OnInitialUpdate();
    virtual void OnDraw(CDC* pDC) = 0;
    // Screen drawing (no pInfo) and every printed or previewed page.
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);

    virtual BOOL OnPreparePrinting(CPrintInfo* pInfo);
    virtual void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnPrint(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo);
    virtual void OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView);

    // The print command (ID_FILE_PRINT, and ID_FILE_PRINT_DIRECT without a
    // dialog) and the print preview command.
    void OnFilePrint();
    void OnFilePrintPreview();
    // The application's print dialog, or the current printer for a direct job.
    BOOL DoPreparePrinting(CPrintInfo* pInfo);

    // The view first, then its document.
    BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, BOOL bQueryOnly = FALSE) override;
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }

    CDocument* m_pDocument = nullptr;
    CFrameWnd* m_pParentFrame = nullptr;

protected:
    CWindowPeer* CreatePeer(CWindowSystem& system) override;
};

// A view on a page larger than the window: the scroll bars move the
// viewport, and the page's top-left corner stays at the logical origin.
class CScrollView : public CView {
public:
    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = SIZE{0, 0},
                        const SIZE& sizeLine = SIZE{0, 0});
    // Sets the mapping mode and, on the screen, moves the viewport origin by
    // the scroll position.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

    // Scroll position in device pixels.
    CPoint GetDeviceScrollPosition() const;
    // The scroll sizes in device pixels of the screen.
    CSize GetTotalDeviceSize() const;
    CSize GetPageDeviceSize() const;
    CSize GetLineDeviceSize() const;

    int m_nMapMode = 0;
    CSize m_totalLog;
    CSize m_pageLog;
    CSize m_lineLog;

protected:
    CWindowPeer* CreatePeer(CWindowSystem& system) override;

private:
    CScrollPeer* ScrollPeer() const;
};

// The screen's resolution in pixels per inch, as views draw on it.
int AfxGetScreenDpi();
