/*
 * Fills a version record with fixed values, 4.10 of the non-NT family.
 */
#include "Version.h"

#include <cstring>

BOOL GetVersionExA(OSVERSIONINFOA* lpVersionInformation)
{
    // The caller must set the size field first; a null or undersized record is refused unchanged.
    if (!lpVersionInformation || lpVersionInformation->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA))
        return FALSE;
    std::memset(lpVersionInformation, 0, sizeof(OSVERSIONINFOA));
    lpVersionInformation->dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    lpVersionInformation->dwMajorVersion = 4;
    lpVersionInformation->dwMinorVersion = 10;
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    return TRUE;
}
