// The dialog a job shows while it prints: its page, and Cancel.
#pragma once

#include <memory>

#include "../framework/WindowSystem.h"

std::unique_ptr<CProgressPeer> AfxCreateProgressDialog(CWnd& mainWnd, LPCSTR lpszTitle, LPCSTR lpszLabel);
