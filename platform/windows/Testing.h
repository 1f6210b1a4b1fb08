// The window library's entries for the tests, never included by the product
// (the include check refuses it there).
#pragma once

// Lets modal dialogs run on Qt's offscreen platform, where a test drives
// them; elsewhere without a display they are cancelled at once.
void AfxSetDialogsOffscreen(bool bRun);
