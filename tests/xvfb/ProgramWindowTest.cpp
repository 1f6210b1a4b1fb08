// The lumo program on a real X server, run as a desktop user runs it: its
// message boxes before any window, closed with Return; its print preview
// stepped, zoomed with the mouse and the keys, and set up in landscape,
// looked at on the screen.
#include <gtest/gtest.h>

#include <QColor>
#include <cstdlib>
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
        // A home of its own: what one run chose in Print Setup or stored for
        // "Lumo PDF" is not what the next one starts from.
        const std::string home = dir.Path() + "/home";
        std::filesystem::create_directories(home);
        std::vector<std::string> env = DESKTOP_ENV;
        env.insert(env.end(), {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config"});
        return std::make_unique<RunningProgram>(argv, dir.Path(), env);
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

// A new window takes keys once its program has drawn it: a window mapped
// but not painted yet belongs to a program still busy elsewhere.
bool WaitUntilDrawn(const std::string& window)
{
    return WaitUntil([&] {
        const QRect geometry = Geometry(window);
        return !geometry.isEmpty() && DrawnPixels(Shot(window)) > geometry.width() * geometry.height() / 2;
    });
}

// The screen as it stood when a check failed, for the one who reads why.
std::string KeepScreen(const char* pszName)
{
    const std::string path = std::string(LUMO_XVFB_DIR) + "/" + pszName + ".png";
    Screen().save(QString::fromStdString(path));
    return path;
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

// What the preview shows of its page: where the sheet lies on the screen
// (the long runs of pure white pixels: the bars' bevels are short ones)
// and where the ink on it lies.
struct Sheet {
    QRect sheet;
    QRect ink;
    int nInk = 0;     // pixels with any ink, grey edges of letters too
    QPoint longest;   // the middle of the longest dark run across a row
    bool Landscape() const { return sheet.width() > sheet.height(); }
};

void PrintTo(const Sheet& seen, std::ostream* os)
{
    auto rect = [os](const QRect& r) { *os << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y(); };
    *os << "sheet ";
    rect(seen.sheet);
    *os << ", ink ";
    rect(seen.ink);
    *os << " (" << seen.nInk << " pixels)";
}

Sheet LookAtSheet(const std::string& window)
{
    const QRect frame = Geometry(window);
    const QImage image = Screen();
    constexpr int MIN_RUN = 60;
    const QRect screen = frame & image.rect();
    Sheet seen;
    for (int y = screen.top(); y <= screen.bottom(); ++y) {
        for (int x = screen.left(); x <= screen.right();) {
            int end = x;
            while (end <= screen.right() && (image.pixel(end, y) & 0xFFFFFF) == 0xFFFFFF)
                ++end;
            if (end - x >= MIN_RUN)
                seen.sheet |= QRect(x, y, end - x, 1);
            x = end + 1;
        }
    }
    int nLongest = 0;
    for (int y = seen.sheet.top(); y <= seen.sheet.bottom(); ++y) {
        for (int x = seen.sheet.left(); x <= seen.sheet.right(); ++x)
            seen.nInk += qGray(image.pixel(x, y)) < 200;
        for (int x = seen.sheet.left(); x <= seen.sheet.right();) {
            int end = x;
            while (end <= seen.sheet.right() && qGray(image.pixel(end, y)) < 64)
                ++end;
            if (end > x)
                seen.ink |= QRect(x, y, end - x, 1);
            if (end - x > nLongest) {
                nLongest = end - x;
                seen.longest = QPoint((x + end - 1) / 2, y);
            }
            x = end + 1;
        }
    }
    return seen;
}

bool Dark(QPoint at)
{
    return qGray(Screen().pixel(at)) < 64;
}

// How wide the run of dark pixels through a point is.
int DarkRun(QPoint at)
{
    const QImage image = Screen();
    int left = at.x(), right = at.x();
    while (left > 0 && qGray(image.pixel(left - 1, at.y())) < 64)
        --left;
    while (right + 1 < image.width() && qGray(image.pixel(right + 1, at.y())) < 64)
        ++right;
    return right - left + 1;
}

// A report whose page n holds 3n lines of text, then, on line 20, a row of
// full blocks (code page 437) in the middle of the sheet: the pages differ
// in their ink, and a click on the blocks can keep them under the pointer.
std::string BlockReport(int nPages)
{
    std::string text;
    for (int p = 1; p <= nPages; ++p) {
        for (int l = 1; l <= 3 * p; ++l)
            text += "Pagina " + std::to_string(p) + " riga " + std::to_string(l) + "\r\n";
        text += std::string(static_cast<size_t>(20 - 3 * p), '\n') + std::string(36, ' ') + std::string(8, '\xDB') + "\r\n";
        if (p < nPages)
            text += "\f";
    }
    return text;
}

// A user's session with the preview: it opens, pages forward, zooms with the
// keys and with a click, goes to landscape in Print Setup, prints, and
// leaves with File Exit.
TEST_F(ProgramWindowTest, PreviewStepsZoomsAndFollowsPrintSetup)
{
    const std::string report = dir.Write("lungo.txt", BlockReport(3));
    const std::unique_ptr<RunningProgram> program = Start({"lungo.txt", "1", "P", "courieroem", "n", "n", "10"});
    const std::string frame = WaitForWindow(*program, "^Lumo - lungo\\.txt$");
    ASSERT_FALSE(frame.empty()) << program->Wait(1).strError;
    PointerAway();
    // The window settles through a few sizes as it opens: the first page is
    // looked at once it stands still.
    Sheet whole;
    ASSERT_TRUE(WaitUntil([&] {
        const Sheet now = LookAtSheet(frame);
        const bool bStill = !now.ink.isEmpty() && now.sheet == whole.sheet && now.nInk == whole.nInk;
        whole = now;
        return bStill;
    })) << "no page shown: " << testing::PrintToString(whole);
    EXPECT_FALSE(whole.Landscape());
    Focus(frame);

    // The next page holds more lines.
    Keys("Next");
    ASSERT_TRUE(WaitUntil([&] { return LookAtSheet(frame).nInk > whole.nInk * 5 / 4; }))
        << "Page Down did not show page 2: " << testing::PrintToString(whole) << " then "
        << testing::PrintToString(LookAtSheet(frame));
    Keys("Prior");
    ASSERT_TRUE(WaitUntil([&] { return std::abs(LookAtSheet(frame).nInk - whole.nInk) <= whole.nInk / 50; }))
        << "Page Up did not show page 1: " << testing::PrintToString(whole) << " then "
        << testing::PrintToString(LookAtSheet(frame));

    // The zoom keys enlarge the page and take it back to the whole sheet.
    for (const auto& [in, out] : {std::pair{"plus", "minus"}, std::pair{"ctrl+plus", "ctrl+minus"}}) {
        Keys(in);
        EXPECT_TRUE(WaitUntil([&] { return LookAtSheet(frame).sheet.width() > whole.sheet.width(); })) << in;
        Keys(out);
        EXPECT_TRUE(WaitUntil([&] { return LookAtSheet(frame).sheet == whole.sheet; })) << out;
    }

    // A click on the blocks of the first line zooms in there: the blocks stay
    // under the pointer, larger.
    const QPoint block = whole.longest;
    ASSERT_TRUE(Dark(block));
    const int nRunBefore = DarkRun(block);
    Click(block);
    ASSERT_TRUE(WaitUntil([&] { return LookAtSheet(frame).sheet.width() > whole.sheet.width(); }))
        << "the click did not zoom";
    EXPECT_TRUE(Dark(block)) << "the point clicked moved away from the pointer";
    EXPECT_GT(DarkRun(block), nRunBefore);
    Keys("minus");
    ASSERT_TRUE(WaitUntil([&] { return LookAtSheet(frame).sheet == whole.sheet; }));

    // Print Setup from the preview: landscape, shown at once.
    Keys("alt+u");
    const std::string setup = WaitForWindow(*program, "^Print Setup$");
    ASSERT_FALSE(setup.empty()) << "Alt+U did not open Print Setup";
    ASSERT_TRUE(WaitUntilDrawn(setup)) << "Print Setup was never drawn: " << KeepScreen("print-setup");
    // A window manager gives a new dialog the keyboard; this server has none.
    Focus(setup);
    Keys("alt+l Return");
    ASSERT_TRUE(WaitUntil([&] { return LookAtSheet(frame).Landscape(); }))
        << "the preview stayed portrait: " << testing::PrintToString(LookAtSheet(frame)) << ", screen in "
        << KeepScreen("landscape");

    // Printed from the preview, the paper is landscape too.
    Focus(frame);
    Keys("alt+p");
    const std::string print = WaitForWindow(*program, "^Print$");
    ASSERT_FALSE(print.empty()) << "Alt+P did not open the print dialog";
    ASSERT_TRUE(WaitUntilDrawn(print)) << "the print dialog was never drawn: " << KeepScreen("print");
    Focus(print);
    Keys("Return");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(report + ".pdf"); }));
    Focus(frame);
    Keys("alt+f x");
    const ProgramResult result = program->Wait(30);
    EXPECT_EQ(result.nStatus, 0) << result.strError;
    const std::string info = CommandOutput("pdfinfo '" + report + ".pdf'");
    EXPECT_NE(info.find("841.89 x 595.276"), std::string::npos) << info;
}

} // namespace
