// The device of every printer context: a PDF job written as its pages are
// printed, for a printer the spooler knows.
#pragma once

// Printer contexts are PDF devices from now on (CreateDCA).
void AfxUsePdfDevices();
