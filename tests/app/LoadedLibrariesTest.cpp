// Which shared libraries a run loads, as the dynamic loader reports them
// (LD_DEBUG=files): batch jobs and the print server's filter load no window
// system at all; a run that needs a window or a message box loads the
// window library from beside the program, every symbol of it resolved.
// CUPS's library is loaded only by a run that asks the print server
// something, never by the filter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

const std::string REPORT = "PRIMA PAGINA\r\nRIGA\r\n\fSECONDA PAGINA\r\n";

// Loaded, not only looked for: the loader maps what it found.
bool Loaded(const std::string& strLoaderLog, const std::string& strLibrary)
{
    return strLoaderLog.find("file=" + strLibrary + " [0];  generating link map") != std::string::npos;
}

TEST(LoadedLibrariesTest, OnlyRunsThatNeedAWindowOrABoxLoadTheWindowLibrary)
{
    TempDir dir;
    dir.Write("report.txt", REPORT);
    const std::string noDisplay[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    struct Case {
        const char* pszWhat;
        std::vector<std::string> argv;
        std::vector<std::string> env;
        int nStatus;
        bool bWindows;
        bool bCups; // the default printer is asked of the server
    };
    const std::string filter = "'" + std::string(LUMO_FILTER) + "' 7 user report 1 '' report.txt > out.pdf";
    const std::string filterWithOptions = "'" + std::string(LUMO_FILTER) +
                                          "' 7 user report 2 'media=A4 lumo-options=\"1 L\" nocollate' report.txt > out.pdf";
    const Case cases[] = {
        {"batch job", {LUMO_PROGRAM, "/p", "report.txt"}, {}, 0, false, true},
        {"batch job on a desktop", {LUMO_PROGRAM, "/pt", "report.txt", "Lumo PDF"}, {"DISPLAY=:4321"}, 0, false, true},
        {"print server's filter", {"/bin/sh", "-c", filter}, {"DISPLAY=:4321"}, 0, false, false},
        {"filter with options", {"/bin/sh", "-c", filterWithOptions}, {}, 0, false, false},
        // A message is a box where a display may be: asking loads the library.
        {"message on a desktop", {LUMO_PROGRAM, "/p", "manca.txt"}, {"DISPLAY=:4321"}, 1, true, false},
        {"preview", {LUMO_PROGRAM, "report.txt"}, {}, 1, true, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> env(std::begin(noDisplay), std::end(noDisplay));
        env.insert(env.end(), c.env.begin(), c.env.end());
        // A home of its own: no default printer stored by another test.
        env.insert(env.end(), {"HOME=" + dir.Path() + "/home", "XDG_CONFIG_HOME=" + dir.Path() + "/home/.config"});
        env.push_back("LD_DEBUG=files");
        const ProgramResult result = RunProgram(c.argv, dir.Path(), env, 60);
        EXPECT_EQ(result.nStatus, c.nStatus) << c.pszWhat << "\n" << result.strError;
        EXPECT_EQ(result.strError.find("libQt6") != std::string::npos, c.bWindows) << c.pszWhat;
        EXPECT_EQ(Loaded(result.strError, std::string(LUMO_PROGRAM_DIR) + "/lumo-windows.so"), c.bWindows)
            << c.pszWhat;
        EXPECT_EQ(result.strError.find("window library"), std::string::npos) << c.pszWhat << "\n" << result.strError;
        EXPECT_EQ(result.strError.find("libcups.so.2 [0];  generating link map") != std::string::npos, c.bCups)
            << c.pszWhat;
    }
}

// Neither program is linked with Qt or CUPS: the print server's filter never
// loads Qt, and the desktop program only through its window library; CUPS's
// library is opened when a job first speaks to the server.
TEST(LoadedLibrariesTest, NeitherProgramLinksQtOrCups)
{
    TempDir dir;
    for (const char* pszProgram : {LUMO_FILTER, LUMO_PROGRAM}) {
        const ProgramResult result = RunProgram({"/bin/sh", "-c", std::string("ldd '") + pszProgram + "' >&2"}, dir.Path());
        EXPECT_EQ(result.nStatus, 0) << result.strError;
        EXPECT_EQ(result.strError.find("libcups"), std::string::npos) << pszProgram << "\n" << result.strError;
        EXPECT_EQ(result.strError.find("libQt"), std::string::npos) << pszProgram << "\n" << result.strError;
    }
}

} // namespace
