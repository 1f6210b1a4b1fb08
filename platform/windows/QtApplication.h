// The Qt application every window needs, made when the first one is. A
// display named by DISPLAY or WAYLAND_DISPLAY is tried first; when it cannot
// be opened, or none is named, Qt runs on its offscreen platform, so tests
// need no X server and a dead display never aborts the program.
#pragma once

// Makes sure a Qt application object exists; safe to call any number of times.
void AfxEnsureQtApplication();
// TRUE when windows and boxes are shown on a real display. While no Qt
// application exists and no display is named, asking starts nothing; when
// one is named, the application is made, as only opening it tells.
bool AfxHasDisplay();
// TRUE when a window can be shown to someone: on a display, or on the
// platform the caller chose with QT_QPA_PLATFORM (tests drive windows
// offscreen). A window nobody can see would wait for ever.
bool AfxQtCanShowWindows();
// Modal dialogs run only where someone can answer them: on a display, or
// offscreen when a test drives them (Testing.h). Elsewhere they are
// cancelled at once.
bool AfxCanRunDialogs();
// The screen's resolution in pixels per inch.
int AfxQtScreenDpi();
