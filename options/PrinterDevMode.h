// A printer's stored device mode, read and written back through the spooler.
#pragma once

#include "../platform/system/DevMode.h"
#include "../platform/system/Types.h"

// Copies the 156 public bytes of the printer's stored device mode into *pDevMode.
// Returns 0, after showing the system's error text with the printer name as
// caption, when the printer cannot be opened or holds no device mode.
BOOL GetPrinterDevMode(LPCSTR lpszPrinter, DEVMODEA* pDevMode);

// Writes the 156 public bytes over the printer's stored device mode and marks
// it as the default printer. Nothing happens when it cannot be opened.
void SetPrinterDevMode(LPCSTR lpszPrinter, const DEVMODEA* pDevMode);
