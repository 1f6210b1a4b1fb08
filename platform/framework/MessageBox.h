// Message boxes. On a display: a modal box with the caption and a warning
// or information icon. Without one (offscreen or minimal platform, no
// display): the text goes to standard error as "<caption>: <text>", one line
// per box, and the box returns IDOK at once. Every box reports a failure of
// the run, which then ends with a non-zero status.
#pragma once

#include "../system/CString.h"
#include "../system/Types.h"

// A box with the application's title "Lumo" as caption.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The same with a string of the string table.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = 0);
// A box with the caller's caption.
int MessageBoxA(HANDLE hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
// A box that reports no failure: what was asked was done.
int AfxShowInformation(LPCSTR lpszText);

// Writes a warning line "Lumo: <text>" to standard error, for what a batch
// run cannot show on a window.
void AfxWriteWarning(LPCSTR lpszText);

// The notes of a job about what did not come out whole on paper, one a line.
// They report no failure: in the filter an "INFO:" line each, with a visible
// main window the status bar's red pane (empty clears it), else
// "Lumo: <note>" on standard error for each.
void AfxShowJobNote(LPCSTR lpszText);
