#include "../platform/system/Resources.h"
#include "Resource.h"
#include "ResourceTables.h"

std::span<const AFX_ICONRES> LumoIcons()
{
    // Each icon holds a 32 x 32 and a 16 x 16 image of 16 colours.
    static const AFX_ICONRES icons[] = {
        {IDR_MAINFRAME, std::span<const BYTE>(g_icon128Ico, g_icon128IcoSize)},
        {IDI_DOCUMENT, std::span<const BYTE>(g_icon129Ico, g_icon129IcoSize)},
    };
    return icons;
}
