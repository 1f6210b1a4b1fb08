/*
 * Connects a view to its document and carries its drawing onto the screen or a printed page.
 * Commands try the view before the document, and OnPrint reuses OnDraw, so one drawing routine
 * serves paper as well. A scroll view keeps its sizes in logical units, set by SetScrollSizes, and
 * converts them to pixels when asked. Its OnPrepareDC applies the mapping mode and scroll offset
 * that OnDraw then relies on.
 */
#include "CView.h"

#include <cmath>

#include "../drawing/CDC.h"
#include "CDocument.h"
#include "CPrintInfo.h"
#include "WindowSystem.h"

namespace {

// Rounds to the nearest pixel: at 96 dpi, 2100 units of MM_LOMETRIC give 2100 * 96 / 254 = 793.7,
// so 794. A mode without a case here returns the value unchanged.
LONG ToDevice(LONG nLogical, int nMapMode)
{
    const double dpi = AfxGetScreenDpi();
    double perInch = 1.0;
    switch (nMapMode) {
    case MM_LOMETRIC: perInch = 254.0; break;
    case MM_HIMETRIC: perInch = 2540.0; break;
    case MM_LOENGLISH: perInch = 100.0; break;
    case MM_HIENGLISH: perInch = 1000.0; break;
    case MM_TWIPS: perInch = 1440.0; break;
    default: return nLogical;
    }
    return static_cast<LONG>(std::lround(nLogical * dpi / perInch));
}

} // namespace

// The result can change once the window system loads, so ask for device sizes again rather than
// keeping them.
int AfxGetScreenDpi()
{
    // Nothing is on a screen before the window system is loaded.
    CWindowSystem* pSystem = AfxGetLoadedWindowSystem();
    return pSystem ? pSystem->ScreenDpi() : 96;
}

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

const AFX_MSGMAP* CView::GetThisMessageMap()
{
    static const AFX_MSGMAP map{CWnd::GetThisMessageMap(), {}};
    return &map;
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, BOOL bQueryOnly)
{
    // TRUE ends the search, so a command that both the view and the document handle runs in the
    // view alone.
    if (CWnd::OnCmdMsg(nID, nCode, pCmdUI, bQueryOnly))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pCmdUI, bQueryOnly);
}

void CView::OnInitialUpdate()
{
    Invalidate();
}

// Assigns the flag on every call with a pInfo, so an override that decides the page count itself
// must set it after calling this.
void CView::OnPrepareDC(CDC* /*pDC*/, CPrintInfo* pInfo)
{
    // A job of open length prints its first page only, unless the view says more.
    if (pInfo)
        pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

BOOL CView::OnPreparePrinting(CPrintInfo* pInfo)
{
    return DoPreparePrinting(pInfo);
}

void CView::OnBeginPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/) {}

void CView::OnPrint(CDC* pDC, CPrintInfo* /*pInfo*/)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/) {}

CWindowPeer* CView::CreatePeer(CWindowSystem& system)
{
    return system.CreateViewPeer(*this);
}

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    m_totalLog = CSize(sizeTotal.cx, sizeTotal.cy);
    // Unset steps are a tenth of the page and a tenth of that, as usual.
    m_pageLog = sizePage.cx || sizePage.cy ? CSize(sizePage.cx, sizePage.cy) : CSize(sizeTotal.cx / 10, sizeTotal.cy / 10);
    // Reads m_pageLog, so it must follow the page step: a total of 2100 by 2970 without steps
    // gives a page of 210 by 297 and a line of 21 by 29.
    m_lineLog = sizeLine.cx || sizeLine.cy ? CSize(sizeLine.cx, sizeLine.cy) : CSize(m_pageLog.cx / 10, m_pageLog.cy / 10);
    if (CScrollPeer* pPeer = ScrollPeer())
        pPeer->UpdateBars();
}

CSize CScrollView::GetTotalDeviceSize() const
{
    return CSize(ToDevice(m_totalLog.cx, m_nMapMode), ToDevice(m_totalLog.cy, m_nMapMode));
}

CSize CScrollView::GetPageDeviceSize() const
{
    return CSize(ToDevice(m_pageLog.cx, m_nMapMode), ToDevice(m_pageLog.cy, m_nMapMode));
}

CSize CScrollView::GetLineDeviceSize() const
{
    return CSize(ToDevice(m_lineLog.cx, m_nMapMode), ToDevice(m_lineLog.cy, m_nMapMode));
}

CPoint CScrollView::GetDeviceScrollPosition() const
{
    const CScrollPeer* pPeer = ScrollPeer();
    if (!pPeer)
        return CPoint(0, 0);
    const POINT pos = pPeer->ScrollPosition();
    return CPoint(pos.x, pos.y);
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    // The mode is 0 until SetScrollSizes runs; the DC then keeps the one it has.
    if (m_nMapMode > 0)
        pDC->SetMapMode(m_nMapMode);
    CPoint ptOrigin(0, 0);
    // Pages on paper are not scrolled. On the screen, a position of (0, 300) puts the origin at
    // (0, -300), which moves the page up.
    if (!pDC->IsPrinting()) {
        const CPoint pos = GetDeviceScrollPosition();
        ptOrigin = CPoint(-pos.x, -pos.y);
    }
    pDC->SetViewportOrg(ptOrigin.x, ptOrigin.y);
    CView::OnPrepareDC(pDC, pInfo);
}

CWindowPeer* CScrollView::CreatePeer(CWindowSystem& system)
{
    return system.CreateScrollViewPeer(*this);
}

// The cast is unchecked: an override of CreatePeer must still return a CScrollPeer.
CScrollPeer* CScrollView::ScrollPeer() const
{
    // Made by CreatePeer above.
    return static_cast<CScrollPeer*>(GetPeerIfMade());
}
