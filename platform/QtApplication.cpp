#include "QtApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FilterMode.h"
#include "ServerLines.h"
#include "TermSignals.h"

namespace {

bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// The platform names of a QT_QPA_PLATFORM value: "a:args;b" gives a and b.
std::vector<std::string> PlatformNames(const std::string& value)
{
    std::vector<std::string> names;
    size_t nStart = 0;
    while (nStart <= value.size()) {
        const size_t nEnd = std::min(value.find(';', nStart), value.size());
        const std::string entry = value.substr(nStart, nEnd - nStart);
        if (!entry.empty())
            names.push_back(entry.substr(0, entry.find(':')));
        nStart = nEnd + 1;
    }
    return names;
}

bool IsHeadlessPlatform(const std::string& name)
{
    return name == "offscreen" || name == "minimal";
}

// What the caller asked for, as it stood before this program set anything.
const std::string& CallerPlatforms()
{
    static const std::string value = EnvSet("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    return value;
}

// The platforms Qt tries, in order. Qt aborts when none of them starts, so
// the list always ends in one that needs nothing: offscreen.
std::string PlatformsToTry()
{
    const std::string& caller = CallerPlatforms();
    if (!caller.empty()) {
        for (const std::string& name : PlatformNames(caller))
            if (IsHeadlessPlatform(name))
                return caller;
        return caller + ";offscreen";
    }
    std::string platforms;
    if (EnvSet("DISPLAY"))
        platforms += "xcb;";
    if (EnvSet("WAYLAND_DISPLAY"))
        platforms += "wayland;";
    return platforms + "offscreen";
}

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

} // namespace

void AfxEnsureQtApplication()
{
    if (QCoreApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", PlatformsToTry().c_str(), 1);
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
    if (!QCoreApplication::instance()) {
        const std::vector<std::string> names = PlatformNames(PlatformsToTry());
        if (names.empty() || IsHeadlessPlatform(names.front()))
            return false;
        AfxEnsureQtApplication();
    }
    const QString platform = RunningPlatform();
    return !platform.isEmpty() && !IsHeadlessPlatform(platform.toStdString());
}

bool AfxCanShowWindows()
{
    AfxEnsureQtApplication();
    if (AfxHasDisplay())
        return true;
    const std::string platform = RunningPlatform().toStdString();
    for (const std::string& name : PlatformNames(CallerPlatforms()))
        if (name == platform)
            return true;
    return false;
}

bool AfxCanRunDialogs()
{
    return AfxHasDisplay() || DialogsOffscreen();
}

void AfxSetDialogsOffscreen(bool bRun)
{
    DialogsOffscreen() = bRun;
}
