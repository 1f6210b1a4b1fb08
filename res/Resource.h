// Numbers of the application's own resources.
#pragma once

#include "../platform/framework/FrameworkIds.h"

// The main frame: title, menu, accelerators, toolbar and icon.
inline constexpr UINT IDR_MAINFRAME = 128;
// The document icon.
inline constexpr UINT IDI_DOCUMENT = 129;
// The About box.
inline constexpr UINT IDD_ABOUTBOX = 100;
