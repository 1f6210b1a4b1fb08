// Printer contexts: CreateDCA makes one with the device of the library that
// writes printer jobs, which registers its maker here when the program
// starts. The drawing library knows no printer and no job format of its own.
#pragma once

#include <memory>
#include <string>

#include "DeviceContext.h"

// Makes the device of a printer's context: the printer's name (never empty)
// and the settings to start with, or null for its own. Null, with the last
// error set, for a printer it cannot print on.
using PRINTERDEVICEMAKER = std::unique_ptr<DeviceContext> (*)(const std::string& strPrinter, const DEVMODEA* pdm);

// The maker CreateDCA calls from now on; until one is set, no printer
// context can be made.
void AfxSetPrinterDeviceMaker(PRINTERDEVICEMAKER pfnMaker);
