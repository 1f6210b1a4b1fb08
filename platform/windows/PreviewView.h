// The print preview: it takes the view's place in the frame and shows one
// or two pages at a time, painted on demand by the print view through a
// context whose output is the page on the screen and whose attribute side
// is the printer, so that a page lays out exactly as on paper.
#pragma once

#include <memory>

#include "../drawing/CDC.h"
#include "../framework/CView.h"

class CPrintInfo;

class CPreviewView : public CView {
public:
    CPreviewView();
    ~CPreviewView() override;

    // Prepares the job for the print view; FALSE when the view refused it.
    BOOL SetPrintView(CView* pPrintView);
    // Paints the pages asked for and shows them.
    void ShowPages();
    void OnDraw(CDC* pDC) override;

    // Commands of the preview's toolbar and keys.
    void OnPreviewClose();
    void OnPreviewPrint();
    void OnNextPage();
    void OnPrevPage();
    void OnNumPageChange();
    void OnZoomIn();
    void OnZoomOut();
    // Print Setup from the preview: the pages follow the new paper at once.
    void OnPreviewPrintSetup();
    void OnUpdateNextPage(CCmdUI* pCmdUI);
    void OnUpdatePrevPage(CCmdUI* pCmdUI);
    void OnUpdateNumPageChange(CCmdUI* pCmdUI);
    void OnUpdateZoomIn(CCmdUI* pCmdUI);
    void OnUpdateZoomOut(CCmdUI* pCmdUI);
    void OnFirstPage();
    void OnLastPage();

    // Shows the pages from nPage on.
    void SetCurrentPage(UINT nPage);
    UINT GetCurrentPage() const { return m_nCurrentPage; }
    // Pages side by side: 1 or 2.
    int GetPageCount() const { return m_nPages; }
    // How many of them the last painting showed.
    int GetShownPageCount() const;
    // 0 shows whole pages; 1 and 2 enlarge one page.
    int GetZoomState() const { return m_nZoomState; }
    // The page the text is known to end on; 0 while it is not known.
    UINT GetKnownLastPage() const { return m_nEndPage; }

    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }

    CView* m_pPrintView = nullptr;
    std::unique_ptr<CPrintInfo> m_pPreviewInfo;
    // The preview's context: no output of its own, the printer as attribute.
    CDC m_dcPreview;

    static constexpr int ZOOM_OUT = 0;
    static constexpr int ZOOM_MAX = 2;

protected:
    CWindowPeer* CreatePeer(CWindowSystem& system) override;

private:
    friend class PreviewWidget;
    friend class PreviewArea;
    struct Pages;

    // Paints the pages from m_nCurrentPage at this scale (pixels per printer
    // device unit), stepping back as the repaint rules say.
    void RenderPages(double scale);
    // Steps through pages from the current one without painting them, to
    // the last page of the text.
    UINT FindLastPage();
    void UpdatePageDescription();
    void Refresh();
    void ZoomTo(int nZoomState);

    UINT m_nCurrentPage = 1;
    int m_nPages = 1;
    int m_nZoomState = ZOOM_OUT;
    UINT m_nEndPage = 0;
    std::unique_ptr<Pages> m_pPages;
};

// Opens the print preview of a view in its frame.
void AfxShowPreview(CView& printView);
