// The Qt application every window, font and printer needs. Without a display
// (no DISPLAY or WAYLAND_DISPLAY) and with QT_QPA_PLATFORM unset, Qt runs on
// its offscreen platform, so batch printing and tests need no X server.
#pragma once

// Makes sure a Qt application object exists; safe to call any number of times.
void AfxEnsureQtApplication();
// TRUE when windows and boxes are shown on a real display. Decided from the
// environment while no Qt application exists, so asking starts nothing.
bool AfxHasDisplay();
// Modal dialogs run only where someone can answer them: on a display, or
// offscreen when a test drives them. Elsewhere they are cancelled at once.
bool AfxCanRunDialogs();
void AfxSetDialogsOffscreen(bool bRun);
