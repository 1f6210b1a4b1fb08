/*
 * Shows a print job on the screen before it is printed. CPreviewView runs the print view's own
 * printing calls and paints each page into an image. PreviewArea lays these images out, scrolls
 * and zooms them, and PreviewWidget adds the toolbar and keys. SetPrintView must succeed before
 * pages can be painted, since it supplies the printer context that all sizes come from. User
 * commands travel through the frame as WM_COMMAND and return by the message map; handlers change
 * page, page count or zoom and call Refresh, which renders, then updates buttons and page text.
 */
#include "PreviewView.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <vector>

#include "../framework/CFrameWnd.h"
#include "../framework/CPrintInfo.h"
#include "../framework/CWinApp.h"
#include "../framework/PrintDialog.h"
#include "../system/CFile.h"
#include "../system/Resources.h"
#include "PainterDevice.h"
#include "QtApplication.h"
#include "QtPeer.h"

namespace {

constexpr int GAP = 12; // pixels around and between the pages
// Screen pixels per printer dot when there is no window to fit: a sheet of 5000 by 7000 dots
// becomes 250 by 350 pixels.
constexpr double UNSHOWN_SCALE = 0.05;

// A context that steps through pages without drawing their text.
class CSkipDC : public CDC {
public:
    // Reports success, so the printing code runs through a page as usual and keeps its place in
    // the text. FindLastPage depends on that.
    BOOL TextOut(int, int, LPCSTR, int) override { return TRUE; }
};

struct PreviewCommand {
    UINT nID;
    const char* pszText;
};

// Listed in toolbar order. The letter after & also becomes an Alt shortcut in PreviewWidget, so
// the letters must differ from each other.
constexpr PreviewCommand PREVIEW_COMMANDS[] = {
    {AFX_ID_PREVIEW_PRINT, "&Print..."},     {ID_FILE_PRINT_SETUP, "Print Set&up..."},
    {AFX_ID_PREVIEW_NEXT, "&Next Page"},
    {AFX_ID_PREVIEW_PREV, "Pre&v Page"},     {AFX_ID_PREVIEW_NUMPAGE, "&Two Page"},
    {AFX_ID_PREVIEW_ZOOMIN, "Zoom &In"},     {AFX_ID_PREVIEW_ZOOMOUT, "Zoom &Out"},
    {AFX_ID_PREVIEW_CLOSE, "&Close"},
};

} // namespace

// The pages as last painted and the scale used for them. Layout reads the scale from here, so
// sheet positions match the images. While bValid is false, the next paint event renders first.
struct CPreviewView::Pages {
    std::vector<QImage> images;
    double scale = 0;
    bool bValid = false;
};

// The page area: the pages painted on a grey desk, scrolled when enlarged.
class PreviewArea : public QAbstractScrollArea {
public:
    explicit PreviewArea(CPreviewView& view) : m_view(view)
    {
        setObjectName(QStringLiteral("previewArea"));
        setFocusPolicy(Qt::StrongFocus);
        viewport()->setAutoFillBackground(false);
    }

    // The whole sheet in printer dots, margins included. At least 1 each way, because ScaleFor
    // divides by it.
    QSizeF SheetSize() const
    {
        const HDC hPrinter = m_view.m_dcPreview.m_hAttribDC;
        return QSizeF(std::max(1, GetDeviceCaps(hPrinter, PHYSICALWIDTH)),
                      std::max(1, GetDeviceCaps(hPrinter, PHYSICALHEIGHT)));
    }

    // Gives screen pixels per printer dot for the current zoom state.
    double ScaleFor(int nShown) const
    {
        const QSizeF sheet = SheetSize();
        const QSize client = viewport()->size();
        // The largest scale at which n sheets and their gaps fit. For two sheets of 5000 by 7000
        // dots in 1024 by 700 pixels, the width allows 988 / 10000 = 0.0988 and the height 676 /
        // 7000 = 0.0966, so 0.0966 is used. The lower bound keeps a tiny window from giving zero
        // or a negative scale.
        const auto fit = [&](int n) {
            const double sx = (client.width() - (n + 1) * GAP) / (n * sheet.width());
            const double sy = (client.height() - 2 * GAP) / sheet.height();
            return std::max(0.01, std::min(sx, sy));
        };
        const int nZoom = m_view.GetZoomState();
        if (nZoom == CPreviewView::ZOOM_OUT)
            return fit(nShown);
        // Each step enlarges: 100 % and 200 % of the paper's size, or more
        // where a whole page already shows that large.
        const double dpi = std::max(1, GetDeviceCaps(m_view.m_dcPreview.m_hAttribDC, LOGPIXELSX));
        // With a 96 dpi screen, a 600 dpi printer and fit(1) = 0.0966, zoom 1 chooses between 0.16
        // and 0.193 and takes 0.193; zoom 2 chooses between 0.32 and 0.29 and takes 0.32. Taking
        // the larger makes each step really enlarge.
        return std::max(AfxQtScreenDpi() / dpi * nZoom, fit(1) * (nZoom + 1));
    }

    // Where page i of those shown lies in the area, scrolled as it is.
    QRect SheetRect(int i) const
    {
        // Only whole-page view shows more than one sheet; enlarged, there is one.
        const int nShown = m_view.GetZoomState() == CPreviewView::ZOOM_OUT ? m_view.GetPageCount() : 1;
        const QSizeF sheet = SheetSize() * m_view.m_pPages->scale;
        const int width = static_cast<int>(nShown * sheet.width() + (nShown + 1) * GAP);
        // Centred while there is room, otherwise starting at 0 and moved by the scroll bar. Two
        // sheets 400 wide in 1000 pixels need 836, so x0 is 82 and the sheets start at 94 and 506.
        const int x0 = std::max(0, (viewport()->width() - width) / 2) - horizontalScrollBar()->value();
        const int y0 = std::max(GAP, (viewport()->height() - static_cast<int>(sheet.height())) / 2) -
                       verticalScrollBar()->value();
        return QRect(x0 + GAP + i * static_cast<int>(sheet.width() + GAP), y0, static_cast<int>(sheet.width()),
                     static_cast<int>(sheet.height()));
    }

    // Changes the zoom so that the point of the page under pos stays under
    // it; zooming in on the second of two pages shows that page.
    void ZoomAt(int nZoom, const QPoint& pos)
    {
        const int nShown = m_view.GetZoomState() == CPreviewView::ZOOM_OUT ? m_view.GetPageCount() : 1;
        int iPage = 0;
        // Ends with the last sheet whose left edge is not to the right of pos, so a point in the
        // gap belongs to the sheet before it.
        for (int i = 1; i < nShown; ++i)
            if (pos.x() >= SheetRect(i).left())
                iPage = i;
        const QRect before = SheetRect(iPage);
        // The point as a fraction of the sheet, held between 0 and 1: a point on the desk counts
        // as the nearest edge.
        const QPointF at(std::clamp((pos.x() - before.left()) / std::max(1.0, before.width() * 1.0), 0.0, 1.0),
                         std::clamp((pos.y() - before.top()) / std::max(1.0, before.height() * 1.0), 0.0, 1.0));
        // Enlarged already, iPage is 0 and the page stays. Over an empty second sheet this can
        // pass the end, and RenderPages then steps back.
        if (nZoom > CPreviewView::ZOOM_OUT)
            m_view.m_nCurrentPage += static_cast<UINT>(iPage);
        m_view.m_nZoomState = nZoom;
        // Must come before the positions below are read: it sets the new scale and the range of
        // the scroll bars.
        m_view.Refresh();
        const QRect after = SheetRect(0);
        // Scrolls by the distance between where the point is now and where it should be. With the
        // sheet at 12, 1000 wide, and a fraction of 0.5, the point is at 512; for pos.x 300 the
        // bar moves on by 212. The bar limits the value to its range.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + after.left() +
                                        static_cast<int>(at.x() * after.width()) - pos.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() + after.top() +
                                      static_cast<int>(at.y() * after.height()) - pos.y());
    }

    bool OnPage(const QPoint& pos) const
    {
        // Counts the pages really painted, not the sheets laid out, so the blank sheet after the
        // last page does not react to clicks.
        const int nShown = m_view.GetZoomState() == CPreviewView::ZOOM_OUT ? m_view.GetShownPageCount() : 1;
        for (int i = 0; i < nShown; ++i)
            if (SheetRect(i).contains(pos))
                return true;
        return false;
    }

    void Refresh()
    {
        const int nShown = m_view.GetZoomState() == CPreviewView::ZOOM_OUT ? m_view.GetPageCount() : 1;
        // Rendering stores the scale that UpdateBars needs for the ranges, so the order must stay.
        m_view.RenderPages(ScaleFor(nShown));
        UpdateBars();
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_view.m_pPages->bValid) {
            // A text that fails now is reported by the next command on it;
            // until then the pages painted before stay.
            try {
                // Refresh asks for one more paint from inside this one. That paint finds bValid
                // set and does not render again, so there is no loop.
                Refresh();
            } catch (const CFileException&) {
                // Marked valid although it failed, or every further paint would run into the same
                // error.
                m_view.m_pPages->bValid = true;
            }
        }
        m_bPainted = true;
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), QColor(128, 128, 128));
        const auto& images = m_view.m_pPages->images;
        const int nShown = m_view.GetZoomState() == CPreviewView::ZOOM_OUT ? m_view.GetPageCount() : 1;
        for (int i = 0; i < nShown; ++i) {
            const QRect rect = SheetRect(i);
            painter.fillRect(rect.translated(3, 3), Qt::black);
            // In two-page view of the last page only one image exists; the second sheet is drawn
            // blank.
            if (i < static_cast<int>(images.size()))
                painter.drawImage(rect.topLeft(), images[static_cast<size_t>(i)]);
            else
                painter.fillRect(rect, Qt::white);
        }
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // A window that opens settles through several sizes: its pages are
        // painted once, for the size it has when it is first shown.
        if (!m_bPainted) {
            // Only marks the pages as stale. The first paint event then renders them, and from
            // then on a resize renders at once.
            m_view.m_pPages->bValid = false;
            viewport()->update();
            return;
        }
        // A text that fails now is reported by the next command on it.
        try {
            Refresh();
        } catch (const CFileException&) {
        }
    }

    // SheetRect reads the scroll bars, so repainting the stored images is enough; no page is
    // rendered again.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    // A click on a page zooms in there; on the largest page, back out.
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint pos = event->position().toPoint();
        if (event->button() != Qt::LeftButton || !OnPage(pos)) {
            QAbstractScrollArea::mousePressEvent(event);
            return;
        }
        const int nZoom = m_view.GetZoomState();
        // Clicks go up one step at a time and from the largest back to whole pages.
        ZoomAt(nZoom < CPreviewView::ZOOM_MAX ? nZoom + 1 : CPreviewView::ZOOM_OUT, pos);
        event->accept();
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // Ctrl and the wheel zoom at the pointer.
        if (event->modifiers() & Qt::ControlModifier) {
            const int nZoom = m_view.GetZoomState() + (event->angleDelta().y() > 0 ? 1 : -1);
            if (nZoom >= CPreviewView::ZOOM_OUT && nZoom <= CPreviewView::ZOOM_MAX)
                ZoomAt(nZoom, event->position().toPoint());
            event->accept();
            return;
        }
        // Enlarged, the wheel scrolls; past the page's end, or with whole
        // pages shown, it turns the page.
        QScrollBar* bar = verticalScrollBar();
        const bool bDown = event->angleDelta().y() < 0;
        // True only if the page can still move in the wheel's direction. At the bottom edge,
        // turning down falls through to the next page.
        const bool bScrolls = bar->maximum() > 0 && (bDown ? bar->value() < bar->maximum() : bar->value() > 0);
        if (bScrolls) {
            QAbstractScrollArea::wheelEvent(event);
            return;
        }
        SendCommand(bDown ? AFX_ID_PREVIEW_NEXT : AFX_ID_PREVIEW_PREV);
        // A new page reached downwards starts at its top, one reached upwards at its bottom. This
        // follows the command because rendering sets the bar's range anew.
        bar->setValue(bDown ? 0 : bar->maximum());
        event->accept();
    }

public:
    void SendCommand(UINT nID)
    {
        // Sent by way of the frame, the same route as menu commands, so the message map decides
        // what happens. Without a frame the command is dropped.
        if (CFrameWnd* pFrame = m_view.GetParentFrame())
            pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(nID, CN_MENU));
    }

private:
    void UpdateBars()
    {
        const int nShown = m_view.GetZoomState() == CPreviewView::ZOOM_OUT ? m_view.GetPageCount() : 1;
        const QSizeF sheet = SheetSize() * m_view.m_pPages->scale;
        // The same width as in SheetRect; the two must stay alike or the scroll range will not
        // match the layout. A sheet 1000 wide needs 1024 pixels, so a viewport of 800 gives a
        // range of 0 to 224.
        const int width = static_cast<int>(nShown * sheet.width() + (nShown + 1) * GAP);
        const int height = static_cast<int>(sheet.height() + 2 * GAP);
        horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
        verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(std::max(1, viewport()->height() / 20));
    }

    CPreviewView& m_view;
    // Set by the first paint event; resizeEvent puts off rendering until then.
    bool m_bPainted = false;
};

// The preview window: its toolbar above the page area.
class PreviewWidget : public QtPeer<QWidget, CWindowPeer> {
public:
    explicit PreviewWidget(CPreviewView& view) : m_view(view)
    {
        setObjectName(QStringLiteral("preview"));
        auto* pLayout = new QVBoxLayout(this);
        pLayout->setContentsMargins(0, 0, 0, 0);
        pLayout->setSpacing(0);
        m_pToolBar = new QToolBar(this);
        m_pToolBar->setObjectName(QStringLiteral("previewToolBar"));
        m_pToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        pLayout->addWidget(m_pToolBar);
        m_pArea = new PreviewArea(view);
        pLayout->addWidget(m_pArea, 1);
        for (const PreviewCommand& command : PREVIEW_COMMANDS) {
            QAction* pAction = m_pToolBar->addAction(QString::fromLatin1(command.pszText));
            pAction->setObjectName(QStringLiteral("preview%1").arg(command.nID));
            // The Close button's prompt has a string of its own.
            const UINT nPrompt = command.nID == AFX_ID_PREVIEW_CLOSE ? AFX_IDS_PREVIEW_CLOSE : command.nID;
            pAction->setStatusTip(AfxQString(AfxExtractSubString(AfxLoadString(nPrompt), 0)));
            const UINT nID = command.nID;
            connect(pAction, &QAction::triggered, this, [this, nID] { m_pArea->SendCommand(nID); });
            // A toolbar shows no mnemonics: Alt and the marked letter press the button all the same.
            AddKey(QKeySequence::mnemonic(pAction->text()), [pAction] {
                if (pAction->isEnabled())
                    pAction->trigger();
            });
            m_actions.emplace_back(nID, pAction);
        }
        AddKey(QKeySequence(Qt::Key_PageDown), [this] { m_pArea->SendCommand(AFX_ID_PREVIEW_NEXT); });
        AddKey(QKeySequence(Qt::Key_PageUp), [this] { m_pArea->SendCommand(AFX_ID_PREVIEW_PREV); });
        // First and last page have no command ID, so these keys call the view directly.
        AddKey(QKeySequence(Qt::Key_Home), [this] { m_view.OnFirstPage(); });
        AddKey(QKeySequence(Qt::Key_End), [this] { m_view.OnLastPage(); });
        AddKey(QKeySequence(Qt::Key_Escape), [this] { m_pArea->SendCommand(AFX_ID_PREVIEW_CLOSE); });
        // The zoom keys of every viewer.
        for (const QKeySequence& key : {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
                                        QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)})
            AddKey(key, [this] { m_pArea->SendCommand(AFX_ID_PREVIEW_ZOOMIN); });
        for (const QKeySequence& key : {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)})
            AddKey(key, [this] { m_pArea->SendCommand(AFX_ID_PREVIEW_ZOOMOUT); });
        auto* pTimer = new QTimer(this);
        connect(pTimer, &QTimer::timeout, this, [this] { UpdateButtons(); });
        pTimer->start(250);
    }

    PreviewArea* Area() const { return m_pArea; }

    void UpdateButtons()
    {
        CFrameWnd* pFrame = m_view.GetParentFrame();
        // The states are asked through the frame, which answers for this preview only while it is
        // the one the frame holds.
        if (!pFrame || pFrame->GetPreviewView() != &m_view)
            return;
        for (const auto& [nID, pAction] : m_actions) {
            CCmdUI state;
            state.m_nID = nID;
            state.DoUpdate(pFrame, TRUE);
            pAction->setEnabled(state.m_bEnabled);
            // The label names what a press will do, not the present state.
            if (nID == AFX_ID_PREVIEW_NUMPAGE)
                pAction->setText(m_view.GetPageCount() == 1 ? QStringLiteral("&Two Page") : QStringLiteral("&One Page"));
        }
    }

private:
    template <class F>
    void AddKey(const QKeySequence& key, F f)
    {
        auto* pShortcut = new QShortcut(key, this);
        // The key works while the focus is in the preview or one of its children, so it does not
        // act in the rest of the window. This is why ShowPages sets the focus to the page area.
        pShortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(pShortcut, &QShortcut::activated, this, f);
    }

    CPreviewView& m_view;
    QToolBar* m_pToolBar = nullptr;
    PreviewArea* m_pArea = nullptr;
    std::vector<std::pair<UINT, QAction*>> m_actions;
};

// Pages is defined only in this file, so the constructor that makes it has to be here as well.
CPreviewView::CPreviewView() : m_pPages(std::make_unique<Pages>()) {}

CPreviewView::~CPreviewView()
{
    // The print dialog owns the printer's context; the preview only borrows it.
    m_dcPreview.ReleaseAttribDC();
}

// Commands not listed here go on to the map of CView. ID_FILE_PRINT is caught as well, so printing
// from the preview closes it first.
const AFX_MSGMAP* CPreviewView::GetThisMessageMap()
{
    static constexpr AFX_MSGMAP_ENTRY entries[] = {
        MapCommand<&CPreviewView::OnPreviewClose>(AFX_ID_PREVIEW_CLOSE),
        MapCommand<&CPreviewView::OnPreviewPrint>(AFX_ID_PREVIEW_PRINT),
        MapCommand<&CPreviewView::OnPreviewPrint>(ID_FILE_PRINT),
        MapCommand<&CPreviewView::OnNextPage>(AFX_ID_PREVIEW_NEXT),
        MapUpdateUI<&CPreviewView::OnUpdateNextPage>(AFX_ID_PREVIEW_NEXT),
        MapCommand<&CPreviewView::OnPrevPage>(AFX_ID_PREVIEW_PREV),
        MapUpdateUI<&CPreviewView::OnUpdatePrevPage>(AFX_ID_PREVIEW_PREV),
        MapCommand<&CPreviewView::OnNumPageChange>(AFX_ID_PREVIEW_NUMPAGE),
        MapUpdateUI<&CPreviewView::OnUpdateNumPageChange>(AFX_ID_PREVIEW_NUMPAGE),
        MapCommand<&CPreviewView::OnZoomIn>(AFX_ID_PREVIEW_ZOOMIN),
        MapUpdateUI<&CPreviewView::OnUpdateZoomIn>(AFX_ID_PREVIEW_ZOOMIN),
        MapCommand<&CPreviewView::OnZoomOut>(AFX_ID_PREVIEW_ZOOMOUT),
        MapUpdateUI<&CPreviewView::OnUpdateZoomOut>(AFX_ID_PREVIEW_ZOOMOUT),
        MapCommand<&CPreviewView::OnPreviewPrintSetup>(ID_FILE_PRINT_SETUP),
    };
    static const AFX_MSGMAP map{CView::GetThisMessageMap(), entries};
    return &map;
}

// Starts a preview job for the view: prepares it, takes the printer's context from the print
// dialog data and calls OnBeginPrinting. On FALSE, OnBeginPrinting has not been called, and both
// callers in this file close the preview.
BOOL CPreviewView::SetPrintView(CView* pPrintView)
{
    m_pPrintView = pPrintView;
    m_pPreviewInfo = std::make_unique<CPrintInfo>();
    m_pPreviewInfo->m_bPreview = TRUE;
    if (!pPrintView || !pPrintView->OnPreparePrinting(m_pPreviewInfo.get()))
        return FALSE;
    HDC hPrinter = m_pPreviewInfo->m_pPD->m_pd.hDC;
    if (!hPrinter)
        return FALSE;
    const int dpi = std::max(1, GetDeviceCaps(hPrinter, LOGPIXELSX));
    // Begin and end calls need a context but have nothing to show. So output goes to a discarding
    // one, while measurements are asked of the printer through the attribute context.
    m_dcPreview.Attach(AfxCreateDiscardingDC(dpi, GetDeviceCaps(hPrinter, HORZSIZE), GetDeviceCaps(hPrinter, VERTSIZE)));
    m_dcPreview.SetAttribDC(hPrinter);
    m_dcPreview.m_bPrinting = TRUE;
    // One or two pages: 0 becomes 1, and 5 becomes 2.
    m_nPages = m_pPreviewInfo->m_nNumPreviewPages == 0 ? 1 : std::min<UINT>(m_pPreviewInfo->m_nNumPreviewPages, 2);
    m_nCurrentPage = 1;
    pPrintView->OnBeginPrinting(&m_dcPreview, m_pPreviewInfo.get());
    return TRUE;
}

// Empty because PreviewArea paints the page images itself.
void CPreviewView::OnDraw(CDC* /*pDC*/) {}

CWindowPeer* CPreviewView::CreatePeer(CWindowSystem& /*system*/)
{
    AfxEnsureQtApplication();
    return new PreviewWidget(*this);
}

// The number of pages painted, which can be less than m_nPages: 1 in two-page view when only the
// last page is left.
int CPreviewView::GetShownPageCount() const
{
    return static_cast<int>(m_pPages->images.size());
}

void CPreviewView::ShowPages()
{
    if (auto* pWidget = dynamic_cast<PreviewWidget*>(GetPeer())) {
        pWidget->Area()->setFocus();
        Refresh();
    }
}

void CPreviewView::Refresh()
{
    if (auto* pWidget = dynamic_cast<PreviewWidget*>(GetPeerIfMade())) {
        pWidget->Area()->Refresh();
        pWidget->UpdateButtons();
    } else {
        // Without a window the pages are still painted, small.
        RenderPages(UNSHOWN_SCALE);
    }
    // Comes after rendering, which may have moved the current page back or painted fewer pages
    // than asked.
    UpdatePageDescription();
}

// Paints the current page, and in whole-page view up to m_nPages pages, at the given number of
// pixels per printer dot. The print view draws as for the printer; the painter does the reduction.
void CPreviewView::RenderPages(double scale)
{
    CPrintInfo& info = *m_pPreviewInfo;
    HDC hPrinter = m_dcPreview.m_hAttribDC;
    if (!hPrinter || !m_pPrintView)
        return;
    const double dpiX = std::max(1, GetDeviceCaps(hPrinter, LOGPIXELSX));
    const double dpiY = std::max(1, GetDeviceCaps(hPrinter, LOGPIXELSY));
    const QSizeF printable(GetDeviceCaps(hPrinter, HORZRES), GetDeviceCaps(hPrinter, VERTRES));
    const QSizeF sheet(GetDeviceCaps(hPrinter, PHYSICALWIDTH), GetDeviceCaps(hPrinter, PHYSICALHEIGHT));
    const QPointF offset(GetDeviceCaps(hPrinter, PHYSICALOFFSETX), GetDeviceCaps(hPrinter, PHYSICALOFFSETY));
    const QSize pixels(std::max(1, static_cast<int>(sheet.width() * scale)),
                       std::max(1, static_cast<int>(sheet.height() * scale)));
    const int nShown = m_nZoomState == ZOOM_OUT ? m_nPages : 1;

    std::vector<QImage>& images = m_pPages->images;
    // Runs again from the page before when the first page asked for does not exist. A request past
    // the end thus walks back until a page can be shown or page 1 is reached.
    for (bool bRestart = true; bRestart;) {
        bRestart = false;
        images.clear();
        info.m_bContinuePrinting = TRUE;
        for (int i = 0; i < nShown; ++i) {
            info.m_nCurPage = m_nCurrentPage + static_cast<UINT>(i);
            QImage image(pixels, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                                   QPainter::SmoothPixmapTransform);
            // The scale is set first, so the offset that follows is in printer dots: 100 dots at
            // scale 0.1 move the origin 10 pixels. The origin is then the corner of the printable
            // area, not of the sheet.
            painter.scale(scale, scale);
            painter.translate(offset);
            CDC dc;
            dc.Attach(AfxCreatePainterDC(&painter, dpiX, dpiY, printable, DT_RASPRINTER));
            dc.SetAttribDC(hPrinter);
            dc.m_bPrinting = TRUE;
            // OnPrepareDC can also end the job by clearing m_bContinuePrinting, which is tested
            // next.
            if (info.m_nCurPage <= info.GetLastPage())
                m_pPrintView->OnPrepareDC(&dc, &info);
            if (!info.m_bContinuePrinting || info.m_nCurPage > info.GetLastPage()) {
                // Nothing to show from the first page on: show the one before.
                if (i == 0 && m_nCurrentPage > 1) {
                    --m_nCurrentPage;
                    bRestart = true;
                }
                break;
            }
            m_pPrintView->OnPrint(&dc, &info);
            // The printer's context is only borrowed and must be let go before DeleteDC. The
            // painter ends after that, since the device paints its last gathered text when it is
            // destroyed.
            dc.ReleaseAttribDC();
            dc.DeleteDC();
            painter.end();
            images.push_back(std::move(image));
            // The view has said that no page follows this one. The smallest such page is kept:
            // with 7 known and 5 now reported, the end becomes 5; 0 means not known yet.
            if (!info.m_bContinuePrinting)
                m_nEndPage = m_nEndPage ? std::min(m_nEndPage, info.m_nCurPage) : info.m_nCurPage;
        }
    }
    m_pPages->scale = scale;
    // Set last, so a page that throws does not mark the set as valid.
    m_pPages->bValid = true;
}

// Finds the last page from the range if it has an end, else from an end already met, else by
// searching the job with output thrown away.
UINT CPreviewView::FindLastPage()
{
    CPrintInfo& info = *m_pPreviewInfo;
    if (info.GetMaxPage() != CPrintInfo::OPEN_END)
        return std::max(info.GetMaxPage(), 1u);
    if (m_nEndPage)
        return m_nEndPage;
    HDC hPrinter = m_dcPreview.m_hAttribDC;
    CSkipDC dc;
    dc.Attach(AfxCreateDiscardingDC(std::max(1, GetDeviceCaps(hPrinter, LOGPIXELSX)), GetDeviceCaps(hPrinter, HORZSIZE),
                                    GetDeviceCaps(hPrinter, VERTSIZE)));
    dc.SetAttribDC(hPrinter);
    dc.m_bPrinting = TRUE;
    // Runs one page through the print view and returns whether it wants to go on.
    auto request = [&](UINT nPage) {
        info.m_nCurPage = nPage;
        info.m_bContinuePrinting = TRUE;
        m_pPrintView->OnPrepareDC(&dc, &info);
        m_pPrintView->OnPrint(&dc, &info);
        return info.m_bContinuePrinting;
    };
    // A page asked for after the one before it is read afresh and says
    // truly whether more text follows: false from the last page on.
    auto bFollowed = [&](UINT nPage) {
        request(nPage - 1);
        return request(nPage);
    };
    // Pages up to nBelow are followed by more, nAbove is the last or past it.
    // Each step asks for a page: the reader goes there in one request, read
    // through once and then from the starts it remembers, so that only a
    // few dozen pages are painted; past 65,535 pages if the text has them.
    UINT nBelow = std::max(m_nCurrentPage, 2u) - 1;
    UINT nAbove = nBelow + 1;
    // Doubles the stride until a page is not followed by more. From page 1 of a text of 20 pages,
    // nAbove goes 2, 3, 5, 9, 17, 33 and stops with nBelow at 17.
    for (UINT nStep = 1; bFollowed(nAbove); nStep = std::min(nStep * 2, 1u << 30)) {
        nBelow = nAbove;
        // The stride is cut to what is left below UINT_MAX, so nAbove cannot wrap round.
        nAbove += std::min(nStep, UINT_MAX - nAbove);
    }
    // Halves the gap until the two are neighbours; nAbove is then the last page. From 17 and 33
    // the pages tried are 25, 21, 19 and 20, and 20 remains.
    while (nAbove - nBelow > 1) {
        const UINT nMiddle = nBelow + (nAbove - nBelow) / 2;
        (bFollowed(nMiddle) ? nBelow : nAbove) = nMiddle;
    }
    dc.ReleaseAttribDC();
    // Remembered for the next request; a new printer setup sets it back to 0.
    m_nEndPage = nAbove;
    return nAbove;
}

void CPreviewView::UpdatePageDescription()
{
    CFrameWnd* pFrame = GetParentFrame();
    if (!pFrame || !m_pPreviewInfo || pFrame->GetPreviewView() != this)
        return;
    // The description has two printf formats, the first for one page number and the second for
    // two. They must take unsigned numbers in that count. Page 3 with two pages shown passes 3 and
    // 4. Text beyond 127 characters is cut.
    const CString& strFormat = m_pPreviewInfo->m_strPageDesc;
    char szText[128] = "";
    const int nShown = std::max(1, GetShownPageCount());
    if (nShown == 1) {
        std::snprintf(szText, sizeof szText, AfxExtractSubString(strFormat, 0), m_nCurrentPage);
    } else {
        std::snprintf(szText, sizeof szText, AfxExtractSubString(strFormat, 1), m_nCurrentPage,
                      m_nCurrentPage + static_cast<UINT>(nShown) - 1);
    }
    pFrame->SetMessageText(szText);
}

void CPreviewView::SetCurrentPage(UINT nPage)
{
    // Only the lower end is checked here. A page past the end is brought back by RenderPages.
    m_nCurrentPage = std::max(1u, nPage);
    Refresh();
}

void CPreviewView::OnPreviewClose()
{
    if (m_pPrintView)
        m_pPrintView->OnEndPrintPreview(&m_dcPreview, m_pPreviewInfo.get(), POINT{0, 0}, this);
}

void CPreviewView::OnPreviewPrint()
{
    // The preview is closed before the command is sent again, because its own map would catch
    // ID_FILE_PRINT. Nothing of this object is used after the close.
    OnPreviewClose();
    if (CWnd* pMainWnd = AfxGetMainWnd())
        pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT);
}

void CPreviewView::OnNextPage()
{
    SetCurrentPage(m_nCurrentPage + 1);
}

void CPreviewView::OnPrevPage()
{
    if (m_nCurrentPage > 1)
        SetCurrentPage(m_nCurrentPage - 1);
}

void CPreviewView::OnFirstPage()
{
    SetCurrentPage(1);
}

void CPreviewView::OnLastPage()
{
    const UINT nLast = FindLastPage();
    const int nShown = m_nZoomState == ZOOM_OUT ? m_nPages : 1;
    // Chosen so that the last page is the last one shown: 20 pages give page 19 with two shown and
    // page 20 with one. A text no longer than what is shown starts at 1.
    SetCurrentPage(nLast > static_cast<UINT>(nShown) ? nLast - static_cast<UINT>(nShown) + 1 : 1);
}

void CPreviewView::OnNumPageChange()
{
    m_nPages = m_nPages == 1 ? 2 : 1;
    // Also stored in the application, outside this preview's lifetime.
    if (CWinApp* pApp = AfxGetApp())
        pApp->m_nNumPreviewPages = static_cast<UINT>(m_nPages);
    Refresh();
}

void CPreviewView::ZoomTo(int nZoomState)
{
    // On the screen the middle of what is shown stays where it is.
    if (auto* pWidget = dynamic_cast<PreviewWidget*>(GetPeerIfMade())) {
        // ZoomAt sets the zoom state and refreshes itself, so nothing else is to be done here.
        pWidget->Area()->ZoomAt(nZoomState, pWidget->Area()->viewport()->rect().center());
        return;
    }
    m_nZoomState = nZoomState;
    Refresh();
}

void CPreviewView::OnZoomIn()
{
    if (m_nZoomState < ZOOM_MAX)
        ZoomTo(m_nZoomState + 1);
}

void CPreviewView::OnZoomOut()
{
    if (m_nZoomState > ZOOM_OUT)
        ZoomTo(m_nZoomState - 1);
}

void CPreviewView::OnPreviewPrintSetup()
{
    CWinApp* pApp = AfxGetApp();
    CPrintDialog dlg(TRUE);
    if (!pApp || pApp->DoPrintDialog(&dlg) != IDOK)
        return;
    // The job is prepared again on the printer as now set up, from the page shown.
    const UINT nPage = m_nCurrentPage;
    // Closes the OnBeginPrinting made by SetPrintView, while the old context and print info still
    // exist. SetPrintView then begins a new pair.
    if (m_pPrintView)
        m_pPrintView->OnEndPrinting(&m_dcPreview, m_pPreviewInfo.get());
    // Released first so that DeleteDC takes only the discarding context and not the printer's.
    m_dcPreview.ReleaseAttribDC();
    m_dcPreview.DeleteDC();
    // Other paper can break the text into other pages, so the end found before no longer counts.
    m_nEndPage = 0;
    if (!SetPrintView(m_pPrintView)) {
        OnPreviewClose();
        return;
    }
    // SetPrintView went back to page 1, hence the saved number. If the new layout has fewer pages,
    // rendering steps back to one that exists.
    SetCurrentPage(nPage);
}

void CPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI)
{
    // With page 3 current and two shown, the last shown is 4. The button is enabled if the range
    // goes beyond 4 and no end at or before 4 is known.
    const UINT nLastShown = m_nCurrentPage + static_cast<UINT>(std::max(1, GetShownPageCount())) - 1;
    const bool bMore = m_pPreviewInfo && nLastShown < m_pPreviewInfo->GetLastPage() &&
                       (m_nEndPage == 0 || nLastShown < m_nEndPage);
    pCmdUI->Enable(bMore);
}

void CPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nCurrentPage > 1);
}

void CPreviewView::OnUpdateNumPageChange(CCmdUI* pCmdUI)
{
    // The page count matters only with whole pages shown. With two set, the way back to one stays
    // open even if the range has a single page.
    pCmdUI->Enable(m_nZoomState == ZOOM_OUT && m_pPreviewInfo &&
                   (m_pPreviewInfo->GetMaxPage() > 1 || m_nPages > 1));
}

void CPreviewView::OnUpdateZoomIn(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nZoomState < ZOOM_MAX);
}

void CPreviewView::OnUpdateZoomOut(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nZoomState > ZOOM_OUT);
}

void AfxShowPreview(CView& printView)
{
    CFrameWnd* pFrame = printView.GetParentFrame();
    // A frame holds one preview at a time; a second request does nothing.
    if (!pFrame || pFrame->GetPreviewView())
        return;
    auto pPreview = std::make_unique<CPreviewView>();
    pPreview->m_pParentFrame = pFrame;
    // The object's own address serves as its window handle.
    pPreview->m_hWnd = pPreview.get();
    if (!pPreview->SetPrintView(&printView)) {
        // The preview is still owned here, so it exists during the close and is destroyed on
        // return.
        pPreview->OnPreviewClose();
        return;
    }
    // Taken before the move, which leaves pPreview empty.
    CPreviewView* pView = pPreview.get();
    pFrame->SetPreviewMode(std::move(pPreview));
    // Only now does the frame name this preview as its own, which the button and page text updates
    // require.
    pView->ShowPages();
}
