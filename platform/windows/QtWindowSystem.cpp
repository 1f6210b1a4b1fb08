// The window system on Qt Widgets: the library's entry, which the framework
// finds when it first needs a window, a box or a dialog.
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "../framework/CWnd.h"
#include "../framework/WindowSystem.h"
#include "DialogWidget.h"
#include "FrameWidget.h"
#include "PreviewView.h"
#include "PrintDialogWidgets.h"
#include "ProgressDialog.h"
#include "QtApplication.h"
#include "QtText.h"
#include "ViewWidgets.h"

namespace {

// Carries out the framework's window requests with Qt. Calls that make or show something ensure
// the application exists and then hand over to the function for that widget; ProcessMessages and
// DeleteClosedPeers do nothing without an application and never start one.
class QtWindowSystem final : public CWindowSystem {
public:
    // Every widget needs the application first.
    CWindowPeer* CreateViewPeer(CView& view) override
    {
        AfxEnsureQtApplication();
        return AfxCreateViewWidget(view);
    }
    CScrollPeer* CreateScrollViewPeer(CScrollView& view) override
    {
        AfxEnsureQtApplication();
        return AfxCreateScrollViewWidget(view);
    }
    CFramePeer* CreateFramePeer(CFrameWnd& frame) override
    {
        AfxEnsureQtApplication();
        return AfxCreateFrameWidget(frame);
    }
    CDialogPeer* CreateDialogPeer(CDialog& dialog, CWnd* pParentWnd) override
    {
        AfxEnsureQtApplication();
        return AfxCreateDialogWidget(dialog, pParentWnd);
    }

    void ShowPreview(CView& printView) override
    {
        AfxEnsureQtApplication();
        AfxShowPreview(printView);
    }
    int RunPrintDialog(PRINTDLGA& pd, BOOL bSetup) override
    {
        AfxEnsureQtApplication();
        return AfxRunPrintDialog(pd, bSetup);
    }
    // Blocks until the user chooses. A cancelled dialog gives an empty string; a chosen path comes
    // back in the local 8-bit encoding, the one AfxQString reads.
    std::string ChooseFileToOpen(CWnd* pParentWnd) override
    {
        AfxEnsureQtApplication();
        const QString path = QFileDialog::getOpenFileName(pParentWnd ? pParentWnd->GetWidgetIfMade() : nullptr);
        return path.isEmpty() ? std::string() : std::string(path.toLocal8Bit().constData());
    }
    // Returns only once the box is closed. A null caption or text is shown as empty, through
    // AfxQString.
    void ShowMessageBox(LPCSTR lpszCaption, LPCSTR lpszText, BOOL bInformation) override
    {
        AfxEnsureQtApplication();
        QMessageBox box(bInformation ? QMessageBox::Information : QMessageBox::Warning, AfxQString(lpszCaption),
                        AfxQString(lpszText), QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }
    // The caller owns the progress peer, unlike the other peers, which are handed out as plain
    // pointers.
    std::unique_ptr<CProgressPeer> CreateProgress(CWnd& mainWnd, LPCSTR lpszTitle, LPCSTR lpszLabel) override
    {
        AfxEnsureQtApplication();
        return AfxCreateProgressDialog(mainWnd, lpszTitle, lpszLabel);
    }

    BOOL HasDisplay() override { return AfxHasDisplay(); }
    BOOL CanShowWindows() override { return AfxQtCanShowWindows(); }
    BOOL CanRunDialogs() override { return AfxCanRunDialogs(); }
    int ScreenDpi() override { return AfxQtScreenDpi(); }

    // Returns when the application quits; the exit code is dropped.
    void RunMessageLoop() override
    {
        AfxEnsureQtApplication();
        QApplication::exec();
    }
    // Handles the events now pending and returns, so that long work can keep the windows alive.
    void ProcessMessages() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
    // QtPeer::Release only posts a widget's deletion, and processEvents does not necessarily carry
    // it out. Sending the DeferredDelete events for all objects destroys those widgets now, so
    // call this when no handler of a released widget is still running.
    void DeleteClosedPeers() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

// C linkage keeps the exported name unmangled, so that it can be looked up by name.
extern "C" CWindowSystem* LumoWindowSystem()
{
    // Built on the first call and shared by all later ones; the caller must not delete it.
    static QtWindowSystem system;
    return &system;
}
