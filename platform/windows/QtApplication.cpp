#include "QtApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QSocketNotifier>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../framework/DisplayPlatforms.h"
#include "../framework/WindowSystem.h"
#include "../spool/FilterMode.h"
#include "../system/QuitRequest.h"
#include "../system/ServerLines.h"
#include "../system/TermSignals.h"

namespace {

QString RunningPlatform()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::platformName() : QString();
}

bool& DialogsOffscreen()
{
    static bool bRun = false;
    return bRun;
}

// Qt's own chatter (a platform plugin's limits, a missing runtime folder, a
// display that could not be opened before the next platform was tried) is
// no message for the user; its errors still are.
void FilterQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtCriticalMsg && type != QtFatalMsg)
        return;
    if (AfxGetFilterJob()) {
        AfxWriteServerLines("ERROR", text.toLocal8Bit().constData());
        return;
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// A running message loop ends once the work in hand returns.
void EndMessageLoop(int nExitCode)
{
    if (QCoreApplication* pApp = QCoreApplication::instance())
        QMetaObject::invokeMethod(pApp, [nExitCode] { QCoreApplication::exit(nExitCode); }, Qt::QueuedConnection);
}

// A termination signal wakes the loop; asking makes it the quit request,
// which ends every loop running, a modal dialog's too.
void WatchTermSignals(int fdWake)
{
    static std::unique_ptr<QSocketNotifier> pNotifier;
    pNotifier.reset();
    if (fdWake < 0)
        return;
    pNotifier = std::make_unique<QSocketNotifier>(fdWake, QSocketNotifier::Read);
    QObject::connect(pNotifier.get(), &QSocketNotifier::activated, [] {
        AfxDrainTermSignalWake();
        AfxQuitPending();
    });
}

} // namespace

void AfxEnsureQtApplication()
{
    if (QCoreApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", AfxDisplayPlatformsToTry().c_str(), 1);
    qInstallMessageHandler(FilterQtMessages);
    static int argc = 1;
    static char name[] = "lumo";
    static char* argv[] = {name, nullptr};
    // The application lives as long as the process: Qt's own globals, gone
    // by the time static objects are destroyed, must outlive it.
    static QApplication* const app = new QApplication(argc, argv);
    (void)app;
    // The program ends by its own quit request, never because a dialog closed.
    QApplication::setQuitOnLastWindowClosed(false);
    AfxSetQuitListener(EndMessageLoop);
    AfxSetTermSignalWatcher(WatchTermSignals);
}

bool AfxHasDisplay()
{
    if (!QCoreApplication::instance()) {
        if (!AfxMayHaveDisplay())
            return false;
        AfxEnsureQtApplication();
    }
    const QString platform = RunningPlatform();
    return !platform.isEmpty() && !AfxIsHeadlessPlatform(platform.toStdString());
}

bool AfxQtCanShowWindows()
{
    AfxEnsureQtApplication();
    if (AfxHasDisplay())
        return true;
    const std::string platform = RunningPlatform().toStdString();
    for (const std::string& name : AfxDisplayPlatformNames(AfxCallerDisplayPlatforms()))
        if (name == platform)
            return true;
    return false;
}

bool AfxCanRunDialogs()
{
    return AfxHasDisplay() || DialogsOffscreen();
}

// Declared for the tests in Testing.h, which the product never includes.
void AfxSetDialogsOffscreen(bool bRun)
{
    DialogsOffscreen() = bRun;
}

int AfxQtScreenDpi()
{
    AfxEnsureQtApplication();
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? std::max(1, static_cast<int>(std::lround(pScreen->logicalDotsPerInch()))) : 96;
}
