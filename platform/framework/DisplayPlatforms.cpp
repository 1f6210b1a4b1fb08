/*
 * Builds the ordered list of window platforms to try and judges from its first name whether a
 * display is likely. The caller's own setting takes precedence over the display variables.
 */
#include "DisplayPlatforms.h"

#include <algorithm>
#include <cstdlib>

#include "WindowSystem.h"

namespace {

bool EnvSet(const char* name)
{
    // A variable set to an empty string counts as unset.
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

std::vector<std::string> AfxDisplayPlatformNames(const std::string& value)
{
    std::vector<std::string> names;
    size_t nStart = 0;
    while (nStart <= value.size()) {
        // Without a further ";" the end is the string's size, and nStart then passes it and ends
        // the loop. Empty entries are skipped: "xcb;;offscreen" gives two names.
        const size_t nEnd = std::min(value.find(';', nStart), value.size());
        const std::string entry = value.substr(nStart, nEnd - nStart);
        if (!entry.empty())
            names.push_back(entry.substr(0, entry.find(':')));
        nStart = nEnd + 1;
    }
    return names;
}

bool AfxIsHeadlessPlatform(const std::string& name)
{
    return name == "offscreen" || name == "minimal";
}

const std::string& AfxCallerDisplayPlatforms()
{
    // Read once, at the first call, so that call must come before the program changes the
    // variable.
    static const std::string value = EnvSet("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    return value;
}

// The list always ends in a platform that needs nothing: offscreen.
std::string AfxDisplayPlatformsToTry()
{
    const std::string& caller = AfxCallerDisplayPlatforms();
    if (!caller.empty()) {
        for (const std::string& name : AfxDisplayPlatformNames(caller))
            if (AfxIsHeadlessPlatform(name))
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

BOOL AfxMayHaveDisplay()
{
    const std::vector<std::string> names = AfxDisplayPlatformNames(AfxDisplayPlatformsToTry());
    // Only the first name counts: "offscreen;xcb" gives FALSE.
    return !names.empty() && !AfxIsHeadlessPlatform(names.front());
}
