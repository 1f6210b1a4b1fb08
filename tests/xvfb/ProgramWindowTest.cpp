// The lumo program on a real X server, run as a desktop user runs it: its
// message boxes before any window, closed with Return; its print preview
// stepped, zoomed with the mouse and the keys, and set up in landscape,
// looked at on the screen.
#include <gtest/gtest.h>

#include <QColor>
#include <filesystem>
#include <string>
#include <vector>

#include "PdfReadBack.h"
#include "TestSupport.h"
#include "XSession.h"

using namespace xsession;

namespace {

constexpr const char* REPORT =
    "BOLLA DI ACCOMPAGNAMENTO N. 1234\r\n"
    "Cod.  Descrizione\r\n"
    "\f"
    "Pagina 2\r\n";

// The environment of a desktop session: the display the tests were given,
// and no platform chosen for Qt.
const std::vector<std::string> DESKTOP_ENV = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY"};

class ProgramWindowTest : public ::testing::Test {
protected:
    std::unique_ptr<RunningProgram> Start(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{LUMO_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<RunningProgram>(argv, dir.Path(), DESKTOP_ENV);
    }

    TempDir dir;
    std::string text = dir.Write("bolla.txt", REPORT);
};

// A window's pixels on the screen.
QImage Shot(const std::string& window)
{
    return Screen().copy(Geometry(window));
}

// How many pixels of the image are far from black: a window drawn on the
// server's black root.
int DrawnPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) > 64;
    return n;
}

struct BoxCase {
    const char* pszName;
    std::vector<std::string> args;
};

void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class MessageBoxTest : public ProgramWindowTest, public ::testing::WithParamInterface<BoxCase> {};

// Every failure shown before the main window exists is a box on the screen;
// Return closes it, and the program ends with status 1 rather than a signal.
TEST_P(MessageBoxTest, AppearsAndClosesWithReturn)
{
    dir.Write("vuoto.txt", "");
    const std::unique_ptr<RunningProgram> program = Start(GetParam().args);
    std::vector<std::string> captions;
    for (std::string box; !(box = WaitForWindow(*program)).empty();) {
        captions.push_back(WindowName(box));
        const QRect geometry = Geometry(box);
        EXPECT_GT(geometry.width(), 100);
        EXPECT_GT(geometry.height(), 50);
        EXPECT_GT(DrawnPixels(Shot(box)), geometry.width() * geometry.height() / 2) << "an empty box";
        Keys("Return");
        ASSERT_TRUE(WaitUntil([&] {
            return program->HasEnded() || ProgramWindows(*program) != std::vector<std::string>{box};
        })) << "Return did not close the box";
        ASSERT_LT(captions.size(), 5u) << "boxes without end";
    }
    const ProgramResult result = program->Wait(30);
    ASSERT_FALSE(captions.empty()) << result.strError;
    EXPECT_EQ(captions.front(), "Lumo");
    EXPECT_EQ(result.nSignal, 0) << result.strError;
    EXPECT_EQ(result.nStatus, 1) << result.strError;
    // Shown on the screen, not written where no desktop user looks.
    EXPECT_EQ(result.strError.find("Lumo: "), std::string::npos) << result.strError;
}

INSTANTIATE_TEST_SUITE_P(
    BeforeTheMainWindow, MessageBoxTest,
    ::testing::Values(BoxCase{"NoArguments", {}}, BoxCase{"MissingFile", {"manca.txt"}},
                      BoxCase{"PrintWithLumoMissingFile", {"/p", "manca.txt"}},
                      BoxCase{"EmptyFile", {"vuoto.txt"}},
                      BoxCase{"BadPitchWord", {"/p", "bolla.txt", "1", "P", "couriernew", "n", "n", "0"}},
                      BoxCase{"MissingForm", {"/p", "bolla.txt", "1", "P", "couriernew", "n", "n", "10", "manca.bmp"}},
                      BoxCase{"UnknownPrinter", {"/pt", "bolla.txt", "nessuna", "driver", "port"}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.pszName); });

} // namespace
