/*
 * Puts views on the screen as Qt widgets, plain or with scroll bars. A paint event whitens the
 * exposed rectangle, then PaintView wraps the painter in a CDC and lets the view draw itself. The
 * scrolling widget takes its bar ranges and steps from the view's device sizes, and repaints
 * whenever the bars move. Both widgets hold a reference to their view, which must outlive their
 * painting.
 */
#include "ViewWidgets.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "../drawing/CDC.h"
#include "../framework/CView.h"
#include "../system/CFile.h"
#include "PainterDevice.h"
#include "QtApplication.h"
#include "QtPeer.h"

namespace {

// Draws a view through a context on the screen: OnPrepareDC, then OnDraw.
void PaintView(CView& view, QPainter& painter)
{
    const int dpi = AfxQtScreenDpi();
    // Stands in as the screen size when Qt reports no primary screen.
    QSizeF screen(1024, 768);
    if (const QScreen* pScreen = QGuiApplication::primaryScreen())
        screen = pScreen->geometry().size();
    // The context uses the caller's painter, which outlives it: dc is destroyed when this function
    // returns.
    CDC dc;
    dc.Attach(AfxCreatePainterDC(&painter, dpi, dpi, screen, DT_RASDISPLAY));
    view.OnPrepareDC(&dc, nullptr);
    // A paint cannot report a text that fails: the next job does.
    try {
        view.OnDraw(&dc);
    } catch (const CFileException&) {
    }
}

class ViewWidget : public QtPeer<QWidget, CWindowPeer> {
public:
    // Qt no longer erases the background with this attribute, so paintEvent must fill the whole
    // exposed rectangle itself.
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

class ScrollViewWidget : public QtPeer<QAbstractScrollArea, CScrollPeer> {
public:
    explicit ScrollViewWidget(CScrollView& view) : m_view(view)
    {
        // Painting happens on the viewport, not on the scroll area around it, so the attribute
        // belongs there.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        UpdateBars();
    }

    // The offset in pixels; paintEvent does not shift the painter by it.
    POINT ScrollPosition() const override
    {
        return POINT{horizontalScrollBar()->value(), verticalScrollBar()->value()};
    }

    // A total height of 1000 in a client height of 300 gives a range of 0 to 700; a total of 200
    // gives 0 to 0, nothing to scroll. Page steps are held between 1 and the client size, so a
    // page of 400 moves by 300 and skips no content.
    void UpdateBars() override
    {
        const CSize total = m_view.GetTotalDeviceSize();
        const CSize page = m_view.GetPageDeviceSize();
        const CSize line = m_view.GetLineDeviceSize();
        const QSize client = viewport()->size();
        horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(total.cx) - client.width()));
        verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(total.cy) - client.height()));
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
    // The ranges depend on the client size, so they are worked out again at each resize.
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        UpdateBars();
    }
    // Redraws the whole viewport instead of shifting its pixels, so the distances are not needed.
    void scrollContentsBy(int, int) override { viewport()->update(); }

private:
    CScrollView& m_view;
};

} // namespace

CWindowPeer* AfxCreateViewWidget(CView& view)
{
    return new ViewWidget(view);
}

CScrollPeer* AfxCreateScrollViewWidget(CScrollView& view)
{
    return new ScrollViewWidget(view);
}
