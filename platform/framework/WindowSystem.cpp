#include "WindowSystem.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../spool/FilterMode.h"
#include "../system/SharedLibrary.h"

// Programs that link the window system in (the in-process tests) have it;
// the others load it.
extern "C" CWindowSystem* LumoWindowSystem() __attribute__((weak));

namespace {

// Beside the program (its build folder), else where an installation puts it
// relative to the program.
CWindowSystem* LoadWindowSystem()
{
    const std::string strFolder = AfxProgramFolder();
    const std::string paths[] = {strFolder + "/" LUMO_WINDOWS_LIBRARY,
                                 strFolder + "/../" LUMO_LIBDIR "/lumo/" LUMO_WINDOWS_LIBRARY};
    std::string strError;
    for (const std::string& strPath : paths) {
        std::string strReason;
        if (void* pEntry = AfxLoadLibrarySymbol(strPath, LUMO_WINDOW_SYSTEM_ENTRY, strReason))
            return reinterpret_cast<CWindowSystem* (*)()>(pEntry)();
        if (strError.empty())
            strError = strReason;
    }
    std::fprintf(stderr, "Lumo: the window library cannot be loaded: %s\n", strError.c_str());
    std::fflush(stderr);
    return nullptr;
}

struct LoadState {
    CWindowSystem* pSystem = nullptr;
    bool bTried = false;
};

LoadState& State()
{
    static LoadState state;
    return state;
}

} // namespace

CWindowSystem* AfxGetWindowSystem()
{
    LoadState& state = State();
    if (state.bTried || AfxGetFilterJob())
        return state.pSystem;
    state.bTried = true;
    state.pSystem = LumoWindowSystem ? LumoWindowSystem() : LoadWindowSystem();
    return state.pSystem;
}

CWindowSystem* AfxGetLoadedWindowSystem()
{
    return State().pSystem;
}

BOOL AfxCanShowWindows()
{
    CWindowSystem* pSystem = AfxGetWindowSystem();
    return pSystem && pSystem->CanShowWindows();
}
