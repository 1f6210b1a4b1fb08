/*
 * Holds the main frame's menu as constant data and hands it out through LumoMenus.
 */
#include "../platform/system/Resources.h"
#include "Resource.h"
#include "ResourceTables.h"

namespace {

// The tree is written flat: an MF_POPUP entry opens a menu, and the entries after it belong to
// that menu until its MF_END, so each popup needs its own. The key after a tab is part of the
// label; accelerators have their own table, LumoAccelerators, and the two must be kept in step.
constexpr AFX_MENUITEM MAINFRAME_MENU[] = {
    {"&File", 0, MF_POPUP},
    {"&New\tCtrl+N", ID_FILE_NEW, MF_STRING},
    {"&Open...\tCtrl+O", ID_FILE_OPEN, MF_STRING},
    {"&Save\tCtrl+S", ID_FILE_SAVE, MF_STRING},
    {"Save &As...", ID_FILE_SAVE_AS, MF_STRING},
    {nullptr, 0, MF_SEPARATOR},
    {"&Print...\tCtrl+P", ID_FILE_PRINT, MF_STRING},
    {"Print Pre&view", ID_FILE_PRINT_PREVIEW, MF_STRING},
    {"P&rint Setup...", ID_FILE_PRINT_SETUP, MF_STRING},
    {nullptr, 0, MF_SEPARATOR},
    {"Recent File", ID_FILE_MRU_FILE1, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"E&xit", ID_APP_EXIT, MF_STRING},
    {nullptr, 0, MF_END},
    {"&Edit", 0, MF_POPUP},
    {"&Undo\tCtrl+Z", ID_EDIT_UNDO, MF_STRING},
    {nullptr, 0, MF_SEPARATOR},
    {"Cu&t\tCtrl+X", ID_EDIT_CUT, MF_STRING},
    {"&Copy\tCtrl+C", ID_EDIT_COPY, MF_STRING},
    {"&Paste\tCtrl+V", ID_EDIT_PASTE, MF_STRING},
    {nullptr, 0, MF_END},
    {"&View", 0, MF_POPUP},
    {"&Toolbar", ID_VIEW_TOOLBAR, MF_STRING},
    {"&Status Bar", ID_VIEW_STATUS_BAR, MF_STRING},
    {nullptr, 0, MF_END},
    {"&Help", 0, MF_POPUP},
    {"&About Lumo...", ID_APP_ABOUT, MF_STRING},
    {nullptr, 0, MF_END},
};

constexpr AFX_MENURES MENUS[] = {
    {IDR_MAINFRAME, MAINFRAME_MENU},
};

} // namespace

std::span<const AFX_MENURES> LumoMenus()
{
    return MENUS;
}
