// The widget of a frame: a main window whose menus, toolbar buttons and
// shortcuts all send WM_COMMAND to the frame, and whose central area shows
// the view or the print preview.
#pragma once

#include "../framework/WindowSystem.h"

CFramePeer* AfxCreateFrameWidget(CFrameWnd& frame);
