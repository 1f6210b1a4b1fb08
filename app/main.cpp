// The program's entry: the arguments go to the framework, which runs the
// application and gives back the exit status. "--help" and "--version" alone
// are answered here, as command-line users expect.
#include <cstdio>
#include <cstring>

#include "../platform/framework/CWinApp.h"
#include "../platform/system/BrokenPipe.h"

namespace {

// One usage, and examples that run as they are written: the printer name
// always follows the file.
constexpr const char* HELP_TEXT =
    "Usage: lumo [/p] [/px | /pt] file [\"printer\"]\n"
    "            [copies {P|L} font weight slant pitch [bitmap x y width height]]\n"
    "       lumo --help | --version\n"
    "\n"
    "  (no switch)  show the file in the print preview\n"
    "  /p           print at once on the current printer, without a window, then end\n"
    "  /px          store the job's orientation as the printer's setting, make it\n"
    "               the default printer, then preview\n"
    "  /pt          print on the named printer and end (the desktop's print-to)\n"
    "When the line ends after the file (or the printer), the option words are read\n"
    "from the option file: the file's name with $ appended (bolla.txt$).\n"
    "\n"
    "Examples:\n"
    "  lumo bolla.txt\n"
    "  lumo /p bolla.txt 1 P couriernew n n 10 form.bmp\n"
    "  lumo /px bolla.txt \"laser_ufficio\" 1 L couriernew n n 1208\n"
    "  lumo /pt bolla.txt \"laser_ufficio\" 2 L couriernew b n 1006 form.bmp 0 0 2970 2100\n"
    "\n"
    "See lumo(1).\n";

} // namespace

int main(int argc, char** argv)
{
    AfxIgnoreBrokenPipe();
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(HELP_TEXT, stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("lumo %s\n", LUMO_VERSION);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    return AfxWinMain(argc, argv);
}
