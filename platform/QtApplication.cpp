#include "QtApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "TermSignals.h"

namespace {

bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool IsHeadlessPlatform(const char* name)
{
    return std::strncmp(name, "offscreen", 9) == 0 || std::strncmp(name, "minimal", 7) == 0;
}

bool& DialogsOffscreen()
{
    static bool bRun = false;
    return bRun;
}

// Qt's own chatter (a platform plugin's limits, a missing runtime folder) is
// no message for the user; its errors still are.
void FilterQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

} // namespace

void AfxEnsureQtApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!EnvSet("QT_QPA_PLATFORM") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
    AfxWatchTermSignalsInLoop();
}

bool AfxHasDisplay()
{
    if (QGuiApplication::instance()) {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }
    if (EnvSet("QT_QPA_PLATFORM"))
        return !IsHeadlessPlatform(std::getenv("QT_QPA_PLATFORM"));
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

bool AfxCanRunDialogs()
{
    return AfxHasDisplay() || DialogsOffscreen();
}

void AfxSetDialogsOffscreen(bool bRun)
{
    DialogsOffscreen() = bRun;
}
