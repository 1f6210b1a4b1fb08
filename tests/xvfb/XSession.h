// A user at the private X server's screen: finds windows by title, presses
// keys and clicks with xdotool (through the X test extension, as a keyboard
// and a mouse would), and looks at the screen the server keeps in its
// folder as an XWD image.
#pragma once

#include <QImage>
#include <QRect>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PdfReadBack.h"
#include "TestSupport.h"

namespace xsession {

inline std::string Quoted(const std::string& s)
{
    return "'" + s + "'";
}

// The visible windows whose title matches the regular expression.
inline std::vector<std::string> VisibleWindows(const std::string& title)
{
    std::istringstream ids(CommandOutput("xdotool search --onlyvisible --name " + Quoted(title) + " 2>/dev/null"));
    std::vector<std::string> windows;
    for (std::string id; ids >> id;)
        windows.push_back(id);
    return windows;
}

// The visible windows of a program.
inline std::vector<std::string> ProgramWindows(const RunningProgram& program)
{
    std::istringstream ids(
        CommandOutput("xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) + " 2>/dev/null"));
    std::vector<std::string> windows;
    for (std::string id; ids >> id;)
        windows.push_back(id);
    return windows;
}

inline std::string WindowName(const std::string& window)
{
    std::string name = CommandOutput("xdotool getwindowname " + window + " 2>/dev/null");
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

// Waits up to nSeconds, while the program runs, for a window of it whose
// title matches (any window with an empty title); its id, or empty.
inline std::string WaitForWindow(const RunningProgram& program, const std::string& title = {}, int nSeconds = 30)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (std::chrono::steady_clock::now() < deadline && !program.HasEnded()) {
        const std::vector<std::string> windows = title.empty() ? ProgramWindows(program) : VisibleWindows(title);
        if (!windows.empty())
            return windows.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// Waits up to nSeconds for a condition; whether it came true.
inline bool WaitUntil(const std::function<bool()>& bDone, int nSeconds = 20)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    while (!bDone()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

inline QRect Geometry(const std::string& window)
{
    std::istringstream lines(CommandOutput("xdotool getwindowgeometry --shell " + window + " 2>/dev/null"));
    int x = 0, y = 0, w = 0, h = 0;
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X")
            x = value;
        else if (key == "Y")
            y = value;
        else if (key == "WIDTH")
            w = value;
        else if (key == "HEIGHT")
            h = value;
    }
    return QRect(x, y, w, h);
}

// Keys as xdotool names them ("Return", "plus", "ctrl+minus", "alt+u"), to
// the window that has the focus.
inline void Keys(const std::string& keys)
{
    (void)CommandOutput("xdotool key --delay 50 " + keys + " 2>/dev/null");
}

inline void PointerAway()
{
    (void)CommandOutput("xdotool mousemove --sync 1279 1023 2>/dev/null");
}

// Gives a window the keyboard, as a window manager does when a dialog over
// it closes (the test server has none).
inline void Focus(const std::string& window)
{
    (void)CommandOutput("xdotool windowfocus --sync " + window + " 2>/dev/null");
}

// Clicks at a point of the screen, then takes the pointer to the screen's
// far corner: the server draws the pointer into the pixels a test reads.
inline void Click(QPoint at)
{
    (void)CommandOutput("xdotool mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                        " click 1 2>/dev/null");
    PointerAway();
}

// The whole screen as the server holds it; a null image when the file is
// not the 32-bit true-colour XWD image the server writes.
inline QImage Screen()
{
    std::ifstream in(std::string(LUMO_XVFB_DIR) + "/Xvfb_screen0", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto field = [&bytes](int i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
        return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
               static_cast<uint32_t>(p[2]) << 8 | p[3];
    };
    if (bytes.size() < 100 || field(1) != 7 || field(2) != 2 || field(11) != 32 || field(14) != 0xFF0000 ||
        field(15) != 0xFF00 || field(16) != 0xFF)
        return {};
    const uint32_t width = field(4), height = field(5), byteOrder = field(7), stride = field(12);
    const size_t offset = field(0) + static_cast<size_t>(field(19)) * 12;
    if (bytes.size() < offset + static_cast<size_t>(stride) * height || stride < width * 4)
        return {};
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    for (uint32_t y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const unsigned char*>(bytes.data()) + offset + static_cast<size_t>(y) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + 4 * x;
            const uint32_t pixel = byteOrder == 0 ? (p[0] | p[1] << 8 | p[2] << 16)
                                                  : (static_cast<uint32_t>(p[1]) << 16 | p[2] << 8 | p[3]);
            out[x] = 0xFF000000u | pixel;
        }
    }
    return image;
}

} // namespace xsession
