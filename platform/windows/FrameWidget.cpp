/*
 * Builds a Qt main window from a frame's menu, accelerator and toolbar resources and keeps it in
 * step with the frame. Menu items, toolbar buttons and shortcuts for one command ID share a single
 * QAction, made on first use, and a triggered action goes back to the frame as WM_COMMAND. State
 * flows the other way: a timer, an opening menu and a finished command call the frame's
 * UpdateCommandUI, while UpdateCommandStates asks the frame about each action and applies the
 * answer. The central stack holds the view widgets and takes in others, such as the preview, when
 * they are first shown.
 */
#include "FrameWidget.h"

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

#include "../framework/CFrameWnd.h"
#include "../framework/CView.h"
#include "../framework/ControlBars.h"
#include "../system/Resources.h"
#include "QtPeer.h"
#include "QtResources.h"

// The widget of a frame: a main window whose menus, toolbar buttons and
// shortcuts all send WM_COMMAND to the frame, and whose central area shows
// the view or the print preview.
class FrameWidget : public QtPeer<QMainWindow, CFramePeer> {
public:
    // The order of the build steps matters. The menu comes before accelerators and toolbars
    // because the first request for a command fixes its action's label, and the menu has the text
    // written for it. ShowMessage comes last because its labels are made in BuildBars.
    explicit FrameWidget(CFrameWnd& frame) : m_frame(frame)
    {
        m_pStack = new QStackedWidget(this);
        setCentralWidget(m_pStack);
        BuildMenu();
        BuildAccelerators();
        BuildBars();
        for (const auto& pView : m_frame.m_views)
            if (CWindowPeer* pPeer = pView->GetPeer())
                m_pStack->addWidget(pPeer->Widget());
        if (m_frame.m_pViewActive && m_frame.m_pViewActive->GetWidgetIfMade())
            m_pStack->setCurrentWidget(m_frame.m_pViewActive->GetWidgetIfMade());
        const QIcon icon = AfxLoadQIcon(m_frame.m_nIDResource);
        if (!icon.isNull())
            setWindowIcon(icon);
        // Command states follow the application as it goes, as on idle.
        auto* pTimer = new QTimer(this);
        connect(pTimer, &QTimer::timeout, this, [this] { m_frame.UpdateCommandUI(); });
        pTimer->start(250);
        ShowMessage();
    }

    // One action per command, shared by menu, toolbar and shortcuts.
    QAction* ActionFor(UINT nID, const QString& text = {})
    {
        // value() gives null for an unknown ID without inserting it. For a known ID the text
        // argument is ignored.
        if (QAction* pAction = m_actions.value(nID))
            return pAction;
        // The command's string has two parts: part 0 is the prompt for the status bar, part 1 the
        // short name, used as tooltip and as label when the caller has no text.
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
        connect(pAction, &QAction::triggered, this, [this, nID] {
            m_frame.SendMessage(WM_COMMAND, MAKEWPARAM(nID, CN_MENU));
            // Commands often change what else is allowed, so the states are refreshed at once
            // instead of up to 250 ms later.
            m_frame.UpdateCommandUI();
        });
        // Qt only listens for the shortcuts of an action that belongs to a widget. Adding it to
        // the window keeps a command without menu item or button reachable, also while the menu
        // bar is hidden.
        addAction(pAction);
        m_actions.insert(nID, pAction);
        return pAction;
    }

    void ShowMessage() override
    {
        // Both labels exist only if the frame has a status bar with a separator pane, hence the
        // null checks.
        if (m_pMessage)
            m_pMessage->setText(AfxQString(
                m_frame.m_strMessage.IsEmpty() ? AfxLoadString(AFX_IDS_IDLEMESSAGE) : m_frame.m_strMessage));
        if (m_pWarning) {
            const CString strWarning = m_frame.GetStatusWarning();
            m_pWarning->setText(AfxQString(strWarning));
            m_pWarning->setVisible(!strWarning.IsEmpty());
        }
    }

    void UpdateBars() override
    {
        const bool bPreview = m_frame.m_pPreview != nullptr;
        menuBar()->setVisible(!bPreview);
        for (auto it = m_barWidgets.begin(); it != m_barWidgets.end(); ++it) {
            // The preview hides the toolbar but keeps the status bar.
            const bool bToolBar = dynamic_cast<CToolBar*>(it.key()) != nullptr;
            // In the preview a visible toolbar gives true && !(true && true), so it is hidden; a
            // visible status bar gives true && !(true && false) and stays.
            it.value()->setVisible(it.key()->IsBarVisible() && !(bPreview && bToolBar));
        }
    }

    void ShowCentral(CWnd& view) override
    {
        CWindowPeer* pPeer = view.GetPeer();
        if (!pPeer)
            return;
        QWidget* pWidget = pPeer->Widget();
        // The preview is made long after the constructor filled the stack, so its widget is added
        // on first showing. setCurrentWidget needs the widget to be in the stack already.
        if (m_pStack->indexOf(pWidget) < 0)
            m_pStack->addWidget(pWidget);
        m_pStack->setCurrentWidget(pWidget);
        // The keys go to what is shown, never to a window that is gone.
        pWidget->setFocus();
        UpdateBars();
    }

    void ForgetCentral(CWnd& view) override
    {
        QWidget* pWidget = view.GetWidgetIfMade();
        // removeWidget neither deletes the widget nor changes its Qt parent, so deleting it
        // remains the job of its owner.
        if (pWidget && m_pStack->indexOf(pWidget) >= 0)
            m_pStack->removeWidget(pWidget);
    }

    void UpdateCommandStates() override
    {
        for (auto it = m_actions.begin(); it != m_actions.end(); ++it) {
            CCmdUI state;
            state.m_nID = it.key();
            state.DoUpdate(&m_frame, TRUE);
            it.value()->setEnabled(state.m_bEnabled);
            if (state.m_bCheckChanged) {
                // Qt ignores setChecked on an action that is not checkable, so this goes first.
                // Commands whose handler never sets a check stay plain. setChecked does not emit
                // triggered, so no command is sent from here.
                it.value()->setCheckable(true);
                it.value()->setChecked(state.m_nCheck != 0);
            }
        }
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The frame decides: a close request ends the preview or the window.
        event->ignore();
        m_frame.SendMessage(WM_CLOSE);
    }

private:
    void BuildMenu()
    {
        // The resource is a flat list: a popup entry opens a level, an MF_END entry closes it.
        // File popup, Open, End makes the stack go from empty to [File], adds Open to File, then
        // empties it again. Commands and separators outside a popup are dropped.
        const AFX_MENURES* pMenu = AfxFindMenu(m_frame.m_nIDResource);
        if (!pMenu)
            return;
        std::vector<QMenu*> stack;
        for (const AFX_MENUITEM& item : pMenu->items) {
            if (item.nFlags & MF_END) {
                // An end without an open popup is ignored, so pop_back never meets an empty stack.
                if (!stack.empty())
                    stack.pop_back();
                continue;
            }
            QMenu* pParent = stack.empty() ? nullptr : stack.back();
            if (item.nFlags & MF_POPUP) {
                QMenu* pMenuPopup = pParent ? pParent->addMenu(AfxQString(item.lpszText))
                                            : menuBar()->addMenu(AfxQString(item.lpszText));
                connect(pMenuPopup, &QMenu::aboutToShow, this, [this] { m_frame.UpdateCommandUI(); });
                stack.push_back(pMenuPopup);
            } else if (item.nFlags & MF_SEPARATOR) {
                if (pParent)
                    pParent->addSeparator();
            } else if (pParent) {
                QAction* pAction = ActionFor(item.nID, AfxQString(item.lpszText));
                // A starting state only: UpdateCommandStates overwrites it with the frame's
                // answer.
                if (item.nFlags & MF_GRAYED)
                    pAction->setEnabled(false);
                pParent->addAction(pAction);
            }
        }
    }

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
            // One command may have several keys, and setShortcuts replaces the whole list. So the
            // present keys are read, the new one is appended and the list is written back.
            QList<QKeySequence> keys = pAction->shortcuts();
            keys.append(key);
            pAction->setShortcuts(keys);
            pAction->setShortcutContext(Qt::WindowShortcut);
        }
    }

    void BuildBars()
    {
        // A bar of neither kind gets no widget and no entry in m_barWidgets, so UpdateBars never
        // meets it.
        for (CControlBar* pBar : m_frame.m_bars) {
            if (auto* pToolBar = dynamic_cast<CToolBar*>(pBar))
                m_barWidgets.insert(pBar, BuildToolBar(*pToolBar));
            else if (auto* pStatusBar = dynamic_cast<CStatusBar*>(pBar))
                m_barWidgets.insert(pBar, BuildStatusBar(*pStatusBar));
        }
        UpdateBars();
    }

    QWidget* BuildToolBar(const CToolBar& bar)
    {
        auto* pToolBar = new QToolBar(this);
        pToolBar->setObjectName(QStringLiteral("toolbar%1").arg(bar.GetDlgCtrlID()));
        // A side is open for docking only if both the bar and the frame allow it. With no side in
        // common the bar cannot be moved and is given the top area below.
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
        const Qt::ToolBarArea area = (bar.GetBarStyle() & CBRS_ALIGN_BOTTOM) ? Qt::BottomToolBarArea
                                   : (bar.GetBarStyle() & CBRS_ALIGN_LEFT)   ? Qt::LeftToolBarArea
                                   : (bar.GetBarStyle() & CBRS_ALIGN_RIGHT)  ? Qt::RightToolBarArea
                                                                             : Qt::TopToolBarArea;
        addToolBar(area, pToolBar);
        if (const AFX_TOOLBARRES* pRes = bar.GetResource()) {
            pToolBar->setIconSize(QSize(pRes->cxButton, pRes->cyButton));
            // Counts button images, not entries: separators have none. For button, separator,
            // button the images are 0 and 1.
            int iImage = 0;
            for (UINT nID : pRes->items) {
                if (nID == ID_SEPARATOR) {
                    pToolBar->addSeparator();
                    continue;
                }
                QAction* pAction = ActionFor(nID);
                if (pAction->icon().isNull())
                    pAction->setIcon(AfxToolBarButtonIcon(*pRes, iImage));
                // Advances even when the action already had an icon, or the later buttons would
                // take the wrong pictures.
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
        for (UINT nID : bar.GetIndicators()) {
            if (nID == ID_SEPARATOR) {
                // The separator stands for the stretching message pane, with the warning beside
                // it. Qt hides widgets added with addWidget while a status tip shows; the
                // permanent panes below stay.
                m_pMessage = new QLabel(pStatus);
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

    // The timer and the action handlers use the frame through this reference, so the frame must
    // outlive the widget.
    CFrameWnd& m_frame;
    QStackedWidget* m_pStack = nullptr;
    QLabel* m_pMessage = nullptr;
    QLabel* m_pWarning = nullptr;
    QMap<UINT, QAction*> m_actions;
    // UpdateBars reads the bars through these keys, so a bar must live as long as its entry. The
    // widgets belong to their Qt parent.
    QMap<CControlBar*, QWidget*> m_barWidgets;
};


// The widget is made without a Qt parent, so the caller takes it over. The size is only a starting
// size.
CFramePeer* AfxCreateFrameWidget(CFrameWnd& frame)
{
    auto* pWidget = new FrameWidget(frame);
    pWidget->resize(800, 600);
    return pWidget;
}
