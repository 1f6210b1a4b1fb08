// Which window platforms a run tries, from its environment: a display named
// by DISPLAY or WAYLAND_DISPLAY first, then offscreen, so that a display
// that cannot be opened never aborts the program; or the caller's own
// QT_QPA_PLATFORM choice, with offscreen after it.
#pragma once

#include <string>
#include <vector>

// The platforms to try, in QT_QPA_PLATFORM's form ("xcb;offscreen").
std::string AfxDisplayPlatformsToTry();
// What the caller asked for, as it stood before this program set anything.
const std::string& AfxCallerDisplayPlatforms();
// The platform names of such a value: "a:args;b" gives a and b.
std::vector<std::string> AfxDisplayPlatformNames(const std::string& value);
// Platforms that show nothing to anyone.
bool AfxIsHeadlessPlatform(const std::string& name);
