#include "../platform/system/Resources.h"
#include "Resource.h"
#include "ResourceTables.h"

namespace {

constexpr UINT MAINFRAME_BUTTONS[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_EDIT_CUT, ID_EDIT_COPY,
    ID_EDIT_PASTE, ID_SEPARATOR, ID_FILE_PRINT, ID_APP_ABOUT,
};

} // namespace

std::span<const AFX_TOOLBARRES> LumoToolBars()
{
    // Buttons of 16 x 15 pixels; the bitmap holds their 8 images in button order.
    static const AFX_TOOLBARRES toolbars[] = {
        {IDR_MAINFRAME, 16, 15, MAINFRAME_BUTTONS, std::span<const BYTE>(g_toolbar128Bmp, g_toolbar128BmpSize)},
    };
    return toolbars;
}
