/*
 * Describes the About box as constant data, an icon, a text and a default OK button, which
 * LumoDialogs hands out without copying.
 */
#include "../platform/system/Resources.h"
#include "Resource.h"
#include "ResourceTables.h"

namespace {

constexpr AFX_DLGITEM ABOUT_ITEMS[] = {
    {AFX_CONTROL::icon, nullptr, IDR_MAINFRAME, 11, 17, 20, 20},
    {AFX_CONTROL::text, "Lumo Version 1.0", 0xFFFF, 40, 10, 119, 8},
    {AFX_CONTROL::defPushButton, "OK", IDOK, 178, 7, 32, 14},
};

constexpr AFX_DIALOGRES DIALOGS[] = {
    {IDD_ABOUTBOX, "About Lumo", "MS Sans Serif", 8, 217, 55, ABOUT_ITEMS},
};

} // namespace

std::span<const AFX_DIALOGRES> LumoDialogs()
{
    return DIALOGS;
}
