// The program's entry: the arguments go to the framework, which runs the
// application and gives back the exit status. "--help" and "--version" alone
// are answered here, as command-line users expect.
#include <cstdio>
#include <cstring>

#include "../platform/CWinApp.h"
#include "../view/CartaView.h"

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("Usage: lumo [/p] [/px | /pt] file [printer] [copies orientation font weight slant pitch\n"
                    "            [bitmap x y width height]]\n"
                    "       lumo --help | --version\n\n"
                    "%s\n"
                    "Without /p the file opens in the print preview. See lumo(1).\n",
                    static_cast<LPCSTR>(CCartaView::UsageText()));
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("lumo %s\n", LUMO_VERSION);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    return AfxWinMain(argc, argv);
}
