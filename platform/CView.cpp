/*
 * Draws views on the screen and gives them their default printing behaviour. Both widgets paint
 * through PaintView, which calls OnPrepareDC and then OnDraw, and by default OnPrint calls OnDraw
 * too, so one drawing routine can serve screen and paper. A scroll view keeps its sizes in logical
 * units and converts them to pixels for the scroll bars. The bars' positions return as a shifted
 * origin when the next paint prepares its context.
 */
#include "CView.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <cmath>

#include "CDC.h"
#include "CFile.h"
#include "CDocument.h"
#include "CFrameWnd.h"
#include "CPrintInfo.h"
#include "PainterDevice.h"
#include "QtApplication.h"

namespace {

// Draws a view through a context on the screen: OnPrepareDC, then OnDraw.
void PaintView(CView& view, QPainter& painter)
{
    const int dpi = AfxGetScreenDpi();
    // This size is used only when there is no primary screen to ask.
    QSizeF screen(1024, 768);
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        screen = pScreen->geometry().size();
    CDC dc;
    dc.Attach(AfxCreatePainterDC(&painter, dpi, dpi, screen, DT_RASDISPLAY));
    // The null print info marks a screen paint, so OnPrepareDC overrides have to test it before
    // use.
    view.OnPrepareDC(&dc, nullptr);
    // A paint cannot report a text that fails: the next job does.
    try {
        view.OnDraw(&dc);
    } catch (const CFileException&) {
    }
}

class ViewWidget : public QWidget {
public:
    // With WA_OpaquePaintEvent Qt no longer clears the background, so paintEvent has to fill the
    // exposed area before the view draws.
    explicit ViewWidget(CView& view) : m_view(view) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        PaintView(m_view, painter);
    }

private:
    CView& m_view;
};

class ScrollViewWidget : public QAbstractScrollArea {
public:
    explicit ScrollViewWidget(CScrollView& view) : m_view(view)
    {
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        UpdateBars();
    }

    void UpdateBars()
    {
        const CSize total = m_view.GetTotalDeviceSize();
        const CSize page = m_view.GetPageDeviceSize();
        const CSize line = m_view.GetLineDeviceSize();
        const QSize client = viewport()->size();
        // The range is the part that does not fit: 1000 pixels in a 300 pixel client give 0 to
        // 700, while in a 1200 pixel client the maximum stays at 0 and does not turn negative.
        horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(total.cx) - client.width()));
        verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(total.cy) - client.height()));
        // A page step larger than the client would skip content never shown, so it is capped
        // there; the lower limit of 1 keeps the bar moving.
        horizontalScrollBar()->setPageStep(std::max(1, std::min<int>(page.cx, client.width())));
        verticalScrollBar()->setPageStep(std::max(1, std::min<int>(page.cy, client.height())));
        horizontalScrollBar()->setSingleStep(std::max(1, static_cast<int>(line.cx)));
        verticalScrollBar()->setSingleStep(std::max(1, static_cast<int>(line.cy)));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), Qt::white);
        PaintView(m_view, painter);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // The ranges depend on the client size, so they are worked out again after each resize.
        UpdateBars();
    }
    // Repaints the whole viewport rather than shifting pixels; the paint reads the new position in
    // CScrollView::OnPrepareDC.
    void scrollContentsBy(int, int) override { viewport()->update(); }

private:
    CScrollView& m_view;
};

// Converts through inches, using the units per inch of the mapping mode: 2540 units of MM_LOMETRIC
// at 96 dpi give 2540 * 96 / 254 = 960 pixels. Modes not listed count as pixels already.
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

int AfxGetScreenDpi()
{
    // The screen can be queried only once the Qt application exists.
    AfxEnsureQtApplication();
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    // The result is at least 1, and 96 without a screen, so callers can scale by it.
    return pScreen ? std::max(1, static_cast<int>(std::lround(pScreen->logicalDotsPerInch()))) : 96;
}

CView::~CView()
{
    // The document must not keep a pointer to a view that is gone.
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
    if (CWnd::OnCmdMsg(nID, nCode, pCmdUI, bQueryOnly))
        return TRUE;
    // Passes on what the view does not handle, so the frame reaches the document through its
    // active view.
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pCmdUI, bQueryOnly);
}

void CView::OnInitialUpdate()
{
    Invalidate();
}

// With an open length of 0xFFFF, page 1 sets the flag to TRUE and page 2 to FALSE. With a maximum
// of 5 it is TRUE on each page, so the last page is not detected here. A view that finds its end
// while printing overrides this and sets the flag itself.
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

QWidget* CView::CreateWidget()
{
    return new ViewWidget(*this);
}

// Sizes are in units of nMapMode. A total of 1000 by 2000 with no steps gives pages of 100 by 200
// and lines of 10 by 20. The defaults apply only if both parts of a step are zero: a page of 50 by
// 0 is kept.
void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    m_totalLog = CSize(sizeTotal.cx, sizeTotal.cy);
    // Unset steps are a tenth of the page and a tenth of that, as usual.
    m_pageLog = sizePage.cx || sizePage.cy ? CSize(sizePage.cx, sizePage.cy) : CSize(sizeTotal.cx / 10, sizeTotal.cy / 10);
    m_lineLog = sizeLine.cx || sizeLine.cy ? CSize(sizeLine.cx, sizeLine.cy) : CSize(m_pageLog.cx / 10, m_pageLog.cy / 10);
    // Without a widget the sizes are just stored; the widget's constructor reads them later.
    if (auto* pWidget = dynamic_cast<ScrollViewWidget*>(GetWidgetIfMade()))
        pWidget->UpdateBars();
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
    const auto* pWidget = dynamic_cast<const ScrollViewWidget*>(GetWidgetIfMade());
    // A view without a widget counts as not scrolled.
    if (!pWidget)
        return CPoint(0, 0);
    return CPoint(pWidget->horizontalScrollBar()->value(), pWidget->verticalScrollBar()->value());
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    // Until a positive mapping mode is set, the context keeps its own.
    if (m_nMapMode > 0)
        pDC->SetMapMode(m_nMapMode);
    CPoint ptOrigin(0, 0);
    // Printed pages ignore the scroll position. On the screen the origin moves the opposite way:
    // scrolled down by 120 pixels it lies at -120, so the content appears 120 pixels higher.
    if (!pDC->IsPrinting()) {
        const CPoint pos = GetDeviceScrollPosition();
        ptOrigin = CPoint(-pos.x, -pos.y);
    }
    pDC->SetViewportOrg(ptOrigin.x, ptOrigin.y);
    CView::OnPrepareDC(pDC, pInfo);
}

QWidget* CScrollView::CreateWidget()
{
    return new ScrollViewWidget(*this);
}
