// Makes the README's picture: runs lumo on the example report offscreen, as
// a user would start it, and saves its window showing the print preview.
//   lumo_screenshot OUTPUT.png TEXT [OPTION WORDS...]
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppRun.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png TEXT [OPTION WORDS...]\n", argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    bool bSaved = false;
    const int status = RunLumo(args, [&] {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QWidget* pWindow = MainFrame() ? MainFrame()->GetWidgetIfMade() : nullptr;
        if (pWindow)
            bSaved = pWindow->grab().save(QString::fromLocal8Bit(output.c_str()), "PNG");
        PostQuitMessage(0);
    });
    if (!bSaved) {
        std::fprintf(stderr, "no window to save (lumo ended with %d)\n", status);
        return 1;
    }
    return 0;
}
