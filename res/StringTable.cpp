/*
 * Holds the application's texts by number, for commands, indicators, messages and the main frame,
 * and hands them out through LumoStrings. Several texts pack more than one part into a string,
 * divided by line feeds.
 */
#include "../platform/system/Resources.h"
#include "Resource.h"
#include "ResourceTables.h"

namespace {

// In command texts the part before the line feed is the long description and the part after it the
// short name. The IDR_MAINFRAME text has seven fields, of which the second, fourth and fifth are
// empty; dropping a line feed would shift the later ones. The preview text has one form with a
// single number and one with two, so its placeholders must match the values given to them. The
// file error text ends in a colon and a blank so that more can follow.
constexpr AFX_STRINGRES STRINGS[] = {
    {IDR_MAINFRAME, "Lumo\n\nLumo\n\n\nLumo.Document\nLumo Document"},
    {AFX_IDS_APP_TITLE, "Lumo"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {ID_FILE_PRINT, "Print the active document\nPrint"},
    {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {ID_FILE_MRU_FILE1, "Open this document"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
    {ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    {61184, "Change the window size"},
    {61185, "Change the window position"},
    {61186, "Reduce the window to an icon"},
    {61187, "Enlarge the window to full size"},
    {61190, "Close the active window and prompts to save the documents"},
    {61202, "Restore the window to normal size"},
    {AFX_IDS_PREVIEW_CLOSE, "Close print preview mode\nCancel Preview"},
    {AFX_IDS_PREVIEWPAGEDESC, "Page %u\nPages %u-%u\n"},
    {AFX_IDP_FAILED_TO_CREATE_DOC, "Failed to create empty document."},
    {AFX_IDP_FAILED_TO_START_PRINT, "Could not start print job."},
    {AFX_IDP_FILE_ERROR, "A file could not be read: "},
    {AFX_IDP_UNREG_DONE, "System registry entries have been removed and the INI file (if any) was deleted."},
    {AFX_IDP_UNREG_FAILURE, "Not all of the system registry entries (or INI file) were removed."},
};

} // namespace

// The span refers to static storage and stays valid for the whole run.
std::span<const AFX_STRINGRES> LumoStrings()
{
    return STRINGS;
}
