// The operating system's family, as the Windows version record gives it.
#pragma once

#include "Types.h"

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

// Fills the record. The platform reported is the non-NT family: fonts here
// are met at exactly the width asked for, so no character needs narrowing.
BOOL GetVersionExA(OSVERSIONINFOA* lpVersionInformation);
