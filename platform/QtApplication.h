// The Qt application every window, font and printer needs. Without a display
// (no DISPLAY or WAYLAND_DISPLAY) and with QT_QPA_PLATFORM unset, Qt runs on
// its offscreen platform, so batch printing and tests need no X server.
#pragma once

// Makes sure a Qt application object exists; safe to call any number of times.
void AfxEnsureQtApplication();
// TRUE when the windows are shown on a real display.
bool AfxHasDisplay();
