// Modal dialogs made from a dialog template of the resources.
#pragma once

#include "../framework/WindowSystem.h"

CDialogPeer* AfxCreateDialogWidget(CDialog& dialog, CWnd* pParentWnd);
