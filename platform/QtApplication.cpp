#include "QtApplication.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

void AfxEnsureQtApplication()
{
    if (QCoreApplication::instance())
        return;
    if (!EnvSet("QT_QPA_PLATFORM") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "lumo";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> app = std::make_unique<QApplication>(argc, argv);
}

bool AfxHasDisplay()
{
    AfxEnsureQtApplication();
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
