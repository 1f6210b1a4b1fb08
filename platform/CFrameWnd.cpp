/*
 * Runs a frame window and the Qt main window that displays it. LoadFrame sets up the frame and its
 * views without any widget; the FrameWidget is built at the first GetWidget call and then reads
 * the resource ID, bars and views from the frame. Menu items, buttons and shortcuts come back as
 * WM_COMMAND, which OnCmdMsg offers to the active view, the frame and the application in turn.
 * UpdateCommandUI asks the same chain for the state of each action. A print preview takes the
 * place of the active view until SetPreviewMode is called with null.
 */
#include "QtText.h"
#include "CFrameWnd.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "CDocument.h"
#include "CView.h"
#include "CWinApp.h"
#include "ControlBars.h"
#include "PreviewView.h"
#include "QtResources.h"
#include "QuitRequest.h"

// The widget of a frame: a main window whose menus, toolbar buttons and
// shortcuts all send WM_COMMAND to the frame, and whose central area shows
// the view or the print preview.
class FrameWidget : public QMainWindow {
public:
    // Runs inside CWnd::GetWidget, which stores the widget only after CreateWidget returns, so
    // calling m_frame.GetWidget() from here would build a second one. The menu comes before
    // accelerators and bars because the first ActionFor call for a command fixes its label, and
    // the menu's text is the one wanted.
    explicit FrameWidget(CFrameWnd& frame) : m_frame(frame)
    {
        m_pStack = new QStackedWidget(this);
        setCentralWidget(m_pStack);
        BuildMenu();
        BuildAccelerators();
        BuildBars();
        for (const auto& pView : m_frame.m_views)
            if (QWidget* pWidget = pView->GetWidget())
                m_pStack->addWidget(pWidget);
        if (m_frame.m_pViewActive && m_frame.m_pViewActive->GetWidgetIfMade())
            m_pStack->setCurrentWidget(m_frame.m_pViewActive->GetWidgetIfMade());
        const QIcon icon = AfxLoadQIcon(m_frame.m_nIDResource);
        if (!icon.isNull())
            setWindowIcon(icon);
        // Command states follow the application as it goes, as on idle.
        auto* pTimer = new QTimer(this);
        // The timer is a child of this widget and ends with it. It fires four times a second, so
        // handlers that update command states must be quick.
        connect(pTimer, &QTimer::timeout, this, [this] { m_frame.UpdateCommandUI(); });
        pTimer->start(250);
        // Texts set before the widget existed are only stored in the frame; this puts them into
        // the labels that BuildBars has just made.
        ShowMessage();
    }

    // One action per command, shared by menu, toolbar and shortcuts.
    QAction* ActionFor(UINT nID, const QString& text = {})
    {
        // An action made earlier is returned as it is, and the text argument is then ignored.
        if (QAction* pAction = m_actions.value(nID))
            return pAction;
        // The command's string has two parts: part 0 is the status bar prompt, part 1 the short
        // name used as tool tip and, when the caller gives no text, as label.
        const CString strPrompt = AfxLoadString(nID);
        QString label = text;
        if (label.isEmpty())
            label = AfxQString(AfxExtractSubString(strPrompt, 1));
        auto* pAction = new QAction(label, this);
        pAction->setProperty("command", nID);
        pAction->setStatusTip(AfxQString(AfxExtractSubString(strPrompt, 0)));
        const CString strTip = AfxExtractSubString(strPrompt, 1);
        if (!strTip.IsEmpty())
            pAction->setToolTip(AfxQString(strTip));
        // The CN_MENU code makes CWnd::OnCommand query the state first, so a click on an action
        // that has gone stale since the last tick is dropped. A checkable QAction flips its own
        // mark when clicked; the update afterwards sets it back to the real state. If the command
        // destroyed the window, this widget still lives until the event loop deletes it, and the
        // update returns early.
        connect(pAction, &QAction::triggered, this, [this, nID] {
            m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(nID, CN_MENU));
            m_frame.UpdateCommandUI();
        });
        // Adding the action to the window itself keeps its shortcut working while the menu bar is
        // hidden, and for commands that are in no menu.
        addAction(pAction);
        m_actions.insert(nID, pAction);
        return pAction;
    }

    const QMap<UINT, QAction*>& Actions() const { return m_actions; }

    // Both labels are null when the frame has no status bar with an ID_SEPARATOR pane. An empty
    // message falls back to the idle text, while an empty warning hides its label.
    void ShowMessage()
    {
        if (m_pMessage)
            m_pMessage->setText(AfxQString(
                m_frame.m_strMessage.IsEmpty() ? AfxLoadString(AFX_IDS_IDLEMESSAGE) : m_frame.m_strMessage));
        if (m_pWarning) {
            const CString strWarning = m_frame.GetStatusWarning();
            m_pWarning->setText(AfxQString(strWarning));
            m_pWarning->setVisible(!strWarning.IsEmpty());
        }
    }

    void UpdateBarVisibility()
    {
        // SetPreviewMode changes m_pPreview before it calls ShowCentral, because the result here
        // depends on that pointer.
        const bool bPreview = m_frame.m_pPreview != nullptr;
        menuBar()->setVisible(!bPreview);
        for (auto it = m_barWidgets.begin(); it != m_barWidgets.end(); ++it) {
            // The preview hides the toolbar but keeps the status bar.
            const bool bToolBar = dynamic_cast<CToolBar*>(it.key()) != nullptr;
            // The bar's own flag is left alone, so the toolbar returns as it was. In a preview, a
            // toolbar switched on gives true && !(true && true), which is hidden; a status bar
            // gives true && !(true && false), which is shown.
            it.value()->setVisible(it.key()->IsBarVisible() && !(bPreview && bToolBar));
        }
    }

    void ShowCentral(QWidget* pWidget)
    {
        if (!pWidget)
            return;
        // indexOf gives -1 for a widget not yet in the stack, so a view that is shown again is not
        // added twice.
        if (m_pStack->indexOf(pWidget) < 0)
            m_pStack->addWidget(pWidget);
        m_pStack->setCurrentWidget(pWidget);
        // The keys go to what is shown, never to a window that is gone.
        pWidget->setFocus();
        UpdateBarVisibility();
    }

    // Takes the widget out of the stack without deleting it; the window that made it still owns it
    // and deletes it in its DestroyWindow.
    void ForgetCentral(QWidget* pWidget)
    {
        if (pWidget && m_pStack->indexOf(pWidget) >= 0)
            m_pStack->removeWidget(pWidget);
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The frame decides: a close request ends the preview or the window.
        event->ignore();
        // Reaches CFrameWnd::OnClose through the message map. As the event is ignored, Qt does not
        // hide the window itself; it disappears only if OnClose goes on to DestroyWindow.
        m_frame.SendMessage(WM_CLOSE);
    }

private:
    // Turns the flat item list into nested menus, with a stack of the popups still open. A popup
    // item is pushed, and a separate MF_END item pops it: popup A, item B, end, popup C puts B
    // into A and C beside A on the menu bar. Commands and separators outside a popup are skipped,
    // and a surplus end is ignored.
    void BuildMenu()
    {
        const AFX_MENURES* pMenu = AfxFindMenu(m_frame.m_nIDResource);
        if (!pMenu)
            return;
        std::vector<QMenu*> stack;
        for (const AFX_MENUITEM& item : pMenu->items) {
            if (item.nFlags & MF_END) {
                if (!stack.empty())
                    stack.pop_back();
                continue;
            }
            QMenu* pParent = stack.empty() ? nullptr : stack.back();
            if (item.nFlags & MF_POPUP) {
                QMenu* pMenuPopup = pParent ? pParent->addMenu(AfxQString(item.lpszText))
                                            : menuBar()->addMenu(AfxQString(item.lpszText));
                // Refreshes the states just before the menu opens, so it does not show ones up to
                // a tick old.
                connect(pMenuPopup, &QMenu::aboutToShow, this, [this] { m_frame.UpdateCommandUI(); });
                stack.push_back(pMenuPopup);
            } else if (item.nFlags & MF_SEPARATOR) {
                if (pParent)
                    pParent->addSeparator();
            } else if (pParent) {
                QAction* pAction = ActionFor(item.nID, AfxQString(item.lpszText));
                // This is a starting state only: the next UpdateCommandUI sets the enabled flag of
                // every action anew.
                if (item.nFlags & MF_GRAYED)
                    pAction->setEnabled(false);
                pParent->addAction(pAction);
            }
        }
    }

    // Gives each command its keys, after BuildMenu so that actions with menu text are reused. A
    // command without a menu item gets its action here, labelled from the string table.
    void BuildAccelerators()
    {
        const AFX_ACCELRES* pAccel = AfxFindAccelerators(m_frame.m_nIDResource);
        if (!pAccel)
            return;
        for (const ACCEL& accel : pAccel->entries) {
            const QKeySequence key = AfxAccelKey(accel);
            if (key.isEmpty())
                continue;
            QAction* pAction = ActionFor(accel.cmd);
            // setShortcuts replaces the whole list, so the keys so far are read first. Two entries
            // for one command leave one action with two shortcuts.
            QList<QKeySequence> keys = pAction->shortcuts();
            keys.append(key);
            pAction->setShortcuts(keys);
            pAction->setShortcutContext(Qt::WindowShortcut);
        }
    }

    // Makes widgets for the bars registered at this moment; AddControlBar only extends the frame's
    // list, so bars have to be added before the widget is built. A bar that is neither a toolbar
    // nor a status bar gets no widget.
    void BuildBars()
    {
        for (CControlBar* pBar : m_frame.m_bars) {
            if (auto* pToolBar = dynamic_cast<CToolBar*>(pBar))
                m_barWidgets.insert(pBar, BuildToolBar(*pToolBar));
            else if (auto* pStatusBar = dynamic_cast<CStatusBar*>(pBar))
                m_barWidgets.insert(pBar, BuildStatusBar(*pStatusBar));
        }
        UpdateBarVisibility();
    }

    QWidget* BuildToolBar(const CToolBar& bar)
    {
        auto* pToolBar = new QToolBar(this);
        pToolBar->setObjectName(QStringLiteral("toolbar%1").arg(bar.GetDlgCtrlID()));
        // A side is open only if both the bar and the frame allow it: a bar for top and bottom in
        // a frame for top and left can dock at the top only. With no common side the toolbar is
        // fixed.
        const DWORD dwDock = bar.GetDockStyle() & m_frame.m_dwDockStyle;
        pToolBar->setMovable(dwDock != 0);
        Qt::ToolBarAreas areas;
        if (dwDock & CBRS_ALIGN_TOP)
            areas |= Qt::TopToolBarArea;
        if (dwDock & CBRS_ALIGN_BOTTOM)
            areas |= Qt::BottomToolBarArea;
        if (dwDock & CBRS_ALIGN_LEFT)
            areas |= Qt::LeftToolBarArea;
        if (dwDock & CBRS_ALIGN_RIGHT)
            areas |= Qt::RightToolBarArea;
        pToolBar->setAllowedAreas(areas ? areas : Qt::TopToolBarArea);
        // The other sides are tested before the top, which is also the default. A bar whose style
        // has both the bottom and the top bit therefore starts at the bottom.
        const Qt::ToolBarArea area = (bar.GetBarStyle() & CBRS_ALIGN_BOTTOM) ? Qt::BottomToolBarArea
                                   : (bar.GetBarStyle() & CBRS_ALIGN_LEFT)   ? Qt::LeftToolBarArea
                                   : (bar.GetBarStyle() & CBRS_ALIGN_RIGHT)  ? Qt::RightToolBarArea
                                                                             : Qt::TopToolBarArea;
        addToolBar(area, pToolBar);
        if (const AFX_TOOLBARRES* pRes = bar.GetResource()) {
            pToolBar->setIconSize(QSize(pRes->cxButton, pRes->cyButton));
            // Counts buttons, not items, because separators have no picture in the image strip:
            // button, separator, button use images 0 and 1.
            int iImage = 0;
            for (UINT nID : pRes->items) {
                if (nID == ID_SEPARATOR) {
                    pToolBar->addSeparator();
                    continue;
                }
                QAction* pAction = ActionFor(nID);
                // The action may have got its icon from another toolbar and then keeps it. The
                // image count still advances, or later buttons would show the wrong picture.
                if (pAction->icon().isNull())
                    pAction->setIcon(AfxToolBarButtonIcon(*pRes, iImage));
                ++iImage;
                pToolBar->addAction(pAction);
            }
        }
        if (!(bar.GetBarStyle() & CBRS_TOOLTIPS))
            for (QAction* pAction : pToolBar->actions())
                pAction->setToolTip(QString());
        return pToolBar;
    }

    QWidget* BuildStatusBar(const CStatusBar& bar)
    {
        auto* pStatus = new QStatusBar(this);
        setStatusBar(pStatus);
        // ID_SEPARATOR stands for the text area and yields the message label and the warning
        // label. Any other ID is a pane whose text comes from the string table, placed at the
        // right as a permanent widget.
        for (UINT nID : bar.GetIndicators()) {
            if (nID == ID_SEPARATOR) {
                m_pMessage = new QLabel(pStatus);
                // The stretch of 1 gives the message the spare width, which pushes the warning up
                // against the panes.
                pStatus->addWidget(m_pMessage, 1);
                m_pWarning = new QLabel(pStatus);
                m_pWarning->setObjectName(QStringLiteral("statusWarning"));
                m_pWarning->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
                m_pWarning->setVisible(false);
                pStatus->addWidget(m_pWarning);
            } else {
                // The lock keys' state is not known here: the pane stays grey.
                auto* pPane = new QLabel(AfxQString(AfxLoadString(nID)), pStatus);
                pPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                pPane->setEnabled(false);
                pPane->setObjectName(QStringLiteral("pane%1").arg(nID));
                pStatus->addPermanentWidget(pPane);
            }
        }
        return pStatus;
    }

    CFrameWnd& m_frame;
    QStackedWidget* m_pStack = nullptr;
    QLabel* m_pMessage = nullptr;
    QLabel* m_pWarning = nullptr;
    // Holds one action per command ID. The actions are children of this widget, so the map does
    // not own them.
    QMap<UINT, QAction*> m_actions;
    QMap<CControlBar*, QWidget*> m_barWidgets;
};

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // Has to run here, while the views and previews are still members: by the time CWnd's
    // destructor runs they are gone. After a normal close it returns at once, because m_hWnd is
    // null.
    DestroyWindow();
}

// The toolbar and status bar commands share one pair of handlers, which tell them apart by command
// ID. What this table lacks is looked up in CWnd's map.
const AFX_MSGMAP* CFrameWnd::GetThisMessageMap()
{
    static constexpr AFX_MSGMAP_ENTRY entries[] = {
        MapWmCreate<&CFrameWnd::OnCreate>(),
        MapWmClose<&CFrameWnd::OnClose>(),
        MapCommand<&CFrameWnd::OnBarCheck>(ID_VIEW_TOOLBAR),
        MapUpdateUI<&CFrameWnd::OnUpdateControlBarMenu>(ID_VIEW_TOOLBAR),
        MapCommand<&CFrameWnd::OnBarCheck>(ID_VIEW_STATUS_BAR),
        MapUpdateUI<&CFrameWnd::OnUpdateControlBarMenu>(ID_VIEW_STATUS_BAR),
    };
    static const AFX_MSGMAP map{CWnd::GetThisMessageMap(), entries};
    return &map;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* /*pParentWnd*/, CCreateContext* pContext)
{
    // A frame is loaded once; a second call while the window exists changes nothing.
    if (m_hWnd)
        return FALSE;
    m_nIDResource = nIDResource;
    m_strTitle = AfxExtractSubString(AfxLoadString(nIDResource), 0);
    CREATESTRUCT cs;
    cs.lpCreateParams = pContext;
    cs.lpszName = m_strTitle;
    cs.style = dwDefaultStyle;
    if (!PreCreateWindow(cs))
        return FALSE;
    // Set before WM_CREATE, because DestroyWindow does nothing without a handle and could not
    // clean up after a failed creation.
    m_hWnd = this;
    // SendMessage calls the handler directly, so the address of the local cs stays valid for the
    // whole call. A result of -1, returned by OnCreate when no view could be made, undoes the
    // window.
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    OnUpdateFrameTitle();
    return TRUE;
}

int CFrameWnd::OnCreate(CREATESTRUCT* lpcs)
{
    // A missing context or view class is no error: the frame is then created without a view.
    auto* pContext = lpcs ? static_cast<CCreateContext*>(lpcs->lpCreateParams) : nullptr;
    if (pContext && pContext->m_pNewViewClass && !CreateView(pContext))
        return -1;
    return 0;
}

CView* CFrameWnd::CreateView(CCreateContext* pContext)
{
    std::unique_ptr<CView> pView = AfxCreateObject<CView>(pContext->m_pNewViewClass);
    if (!pView)
        return nullptr;
    CREATESTRUCT cs;
    if (!pView->PreCreateWindow(cs))
        return nullptr;
    // The handle has to be set for the view to get a widget, since CWnd::GetWidget makes none
    // without it.
    pView->m_pParentFrame = this;
    pView->m_hWnd = pView.get();
    if (pContext->m_pCurrentDoc)
        pContext->m_pCurrentDoc->AddView(pView.get());
    // The frame owns the view from here on; m_pViewActive and the returned pointer only refer to
    // it. The first view becomes the active one, and later ones do not replace it.
    m_views.push_back(std::move(pView));
    if (!m_pViewActive)
        m_pViewActive = m_views.back().get();
    return m_views.back().get();
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    // In a preview m_pViewActive is the preview, so the document is taken from the view behind it.
    // The title and the save question on closing rely on this.
    CView* pView = m_pViewBeforePreview ? m_pViewBeforePreview : m_pViewActive;
    return pView ? pView->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* /*pDoc*/, BOOL bMakeVisible)
{
    if (!m_pViewActive && !m_views.empty())
        m_pViewActive = m_views.front().get();
    // The views are updated before the frame is shown, so that the first paint already finds them
    // set up.
    for (const auto& pView : m_views)
        pView->OnInitialUpdate();
    OnUpdateFrameTitle();
    if (!bMakeVisible)
        return;
    int nCmdShow = -1;
    CWinApp* pApp = AfxGetApp();
    // The start-up show command is used once, by the main window. If it is SW_SHOWMAXIMIZED, the
    // first call opens the frame maximized; the next finds -1, which ActivateFrame turns into
    // SW_SHOWNORMAL.
    if (pApp && pApp->m_pMainWnd == this) {
        nCmdShow = pApp->m_nCmdShow;
        pApp->m_nCmdShow = -1;
    }
    ActivateFrame(nCmdShow);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1)
        nCmdShow = SW_SHOWNORMAL;
    ShowWindow(nCmdShow);
    // A frame that was told to hide, or has no widget, is not brought to the front.
    if (QWidget* pWidget = GetWidgetIfMade(); pWidget && pWidget->isVisible()) {
        pWidget->raise();
        pWidget->activateWindow();
    }
}

void CFrameWnd::ShowWidget(int nCmdShow)
{
    CWnd::ShowWidget(nCmdShow);
    // Sets the command states at once instead of leaving the initial ones until the timer's first
    // tick.
    UpdateCommandUI();
}

void CFrameWnd::OnClose()
{
    // While the preview is shown, closing ends the preview only.
    if (m_pPreview) {
        m_pPreview->OnPreviewClose();
        return;
    }
    // SaveModified returning false stops the close and leaves the window as it was.
    if (CDocument* pDoc = GetActiveDocument(); pDoc && !pDoc->SaveModified())
        return;
    DestroyWindow();
}

BOOL CFrameWnd::DestroyWindow()
{
    // Lets the call be repeated: only the first one after creation does the work and can post the
    // quit message.
    if (!m_hWnd)
        return FALSE;
    // Children first: their widgets must not be deleted with the frame's.
    if (m_pPreview)
        m_retiredPreviews.push_back(std::move(m_pPreview));
    // Previews ended earlier are in this list too; their windows are already destroyed.
    for (const auto& pPreview : m_retiredPreviews)
        pPreview->DestroyWindow();
    for (const auto& pView : m_views)
        pView->DestroyWindow();
    // m_pViewActive still points to the preview here, so it goes back to the real view.
    if (m_pViewBeforePreview) {
        m_pViewActive = m_pViewBeforePreview;
        m_pViewBeforePreview = nullptr;
    }
    CWnd::DestroyWindow();
    // The application ends when its main window is gone.
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->m_pMainWnd == this) {
        pApp->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    return TRUE;
}

// The first target that handles the command ends the search. The active view comes first and
// passes it on to its document, then come the frame and the application, so a view can override a
// command of either.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, BOOL bQueryOnly)
{
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pCmdUI, bQueryOnly))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pCmdUI, bQueryOnly))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pCmdUI, bQueryOnly);
}

void CFrameWnd::DockControlBar(CControlBar* pBar)
{
    // Adds the top bit without clearing others, and BuildToolBar tests the other sides first. It
    // works on the style alone and does not move a toolbar already built.
    if (pBar)
        pBar->SetBarStyle(pBar->GetBarStyle() | CBRS_ALIGN_TOP);
}

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // The list holds bare pointers and does not own the bars; a null or a bar already listed is
    // ignored.
    if (pBar && std::find(m_bars.begin(), m_bars.end(), pBar) == m_bars.end())
        m_bars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), pBar), m_bars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    for (CControlBar* pBar : m_bars)
        if (pBar->GetDlgCtrlID() == nID)
            return pBar;
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL /*bDelay*/)
{
    if (!pBar)
        return;
    // The flag is stored first because UpdateBarVisibility reads it. Without a widget it takes
    // effect when the bars are built, and for a toolbar in preview once the preview ends.
    pBar->SetBarVisible(bShow);
    if (auto* pWidget = dynamic_cast<FrameWidget*>(GetWidgetIfMade()))
        pWidget->UpdateBarVisibility();
}

void CFrameWnd::OnBarCheck()
{
    // The handler gets no argument, so it finds its bar from the ID of the command being run.
    if (CControlBar* pBar = GetControlBar(AfxGetCurrentCommandId()))
        ShowControlBar(pBar, !pBar->IsBarVisible(), FALSE);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
    // With no such bar the command is disabled, and CWnd::OnCommand then refuses it as well.
    if (!pBar) {
        pCmdUI->Enable(FALSE);
        return;
    }
    pCmdUI->SetCheck(pBar->IsBarVisible() ? 1 : 0);
}

// A preview object starts preview mode and null ends it. A second preview while one is shown is
// refused, and its object is destroyed on return.
void CFrameWnd::SetPreviewMode(std::unique_ptr<CPreviewView> pPreview)
{
    auto* pWidget = dynamic_cast<FrameWidget*>(GetWidget());
    if (pPreview) {
        if (m_pPreview)
            return;
        // The old view is remembered and both pointers are switched before ShowCentral, which
        // hides the menu and toolbar according to m_pPreview.
        m_pViewBeforePreview = m_pViewActive;
        m_pPreview = std::move(pPreview);
        m_pViewActive = m_pPreview.get();
        if (pWidget)
            pWidget->ShowCentral(m_pPreview->GetWidget());
        return;
    }
    if (!m_pPreview)
        return;
    if (pWidget) {
        if (QWidget* pPreviewWidget = m_pPreview->GetWidgetIfMade())
            pPreviewWidget->clearFocus();
        pWidget->ForgetCentral(m_pPreview->GetWidgetIfMade());
    }
    m_pPreview->DestroyWindow();
    // The object is kept, not deleted, because this may run inside a call on the preview itself,
    // such as OnPreviewClose. The move also leaves m_pPreview null, so the ShowCentral below
    // brings the menu and toolbar back.
    m_retiredPreviews.push_back(std::move(m_pPreview));
    m_pViewActive = m_pViewBeforePreview;
    m_pViewBeforePreview = nullptr;
    // An empty text brings back the idle message in place of the preview's.
    SetMessageText("");
    if (pWidget && m_pViewActive)
        pWidget->ShowCentral(m_pViewActive->GetWidget());
}

void CFrameWnd::SetMessageText(LPCSTR lpszText)
{
    m_strMessage = lpszText;
    if (auto* pWidget = dynamic_cast<FrameWidget*>(GetWidgetIfMade()))
        pWidget->ShowMessage();
}

void CFrameWnd::SetStatusWarning(LPCSTR lpszText)
{
    m_strWarning = lpszText;
    if (auto* pWidget = dynamic_cast<FrameWidget*>(GetWidgetIfMade()))
        pWidget->ShowMessage();
}

void CFrameWnd::SetJobNote(LPCSTR lpszText)
{
    m_strJobNote = lpszText;
    if (auto* pWidget = dynamic_cast<FrameWidget*>(GetWidgetIfMade()))
        pWidget->ShowMessage();
}

CString CFrameWnd::GetStatusWarning() const
{
    // With one text empty, joining them gives the other without stray spaces: "A" and "B" show as
    // "A   B", but "" and "B" as "B".
    if (m_strWarning.IsEmpty() || m_strJobNote.IsEmpty())
        return m_strWarning + m_strJobNote;
    return m_strWarning + "   " + m_strJobNote;
}

void CFrameWnd::UpdateCommandUI()
{
    auto* pWidget = dynamic_cast<FrameWidget*>(GetWidgetIfMade());
    if (!pWidget || !m_hWnd)
        return;
    const QMap<UINT, QAction*>& actions = pWidget->Actions();
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        // Each command starts from a fresh state, so nothing carries over from the one before.
        CCmdUI state;
        state.m_nID = it.key();
        state.DoUpdate(this, TRUE);
        it.value()->setEnabled(state.m_bEnabled);
        // An action becomes checkable only once its state reports a check; the rest stay plain.
        // setChecked does not emit triggered, so no command is sent from here.
        if (state.m_bCheckChanged) {
            it.value()->setCheckable(true);
            it.value()->setChecked(state.m_nCheck != 0);
        }
    }
}

void CFrameWnd::OnUpdateFrameTitle()
{
    // Starts from the stored title, not the window's current text, so repeated calls do not pile
    // up names. "App" with document "Notes" gives "App - Notes".
    CString strTitle = m_strTitle;
    if (CDocument* pDoc = GetActiveDocument(); pDoc && !pDoc->GetTitle().IsEmpty())
        strTitle += " - " + pDoc->GetTitle();
    SetWindowText(strTitle);
}

QWidget* CFrameWnd::CreateWidget()
{
    auto* pWidget = new FrameWidget(*this);
    pWidget->resize(800, 600);
    return pWidget;
}
