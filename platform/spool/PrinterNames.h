// Names of the printers every installation has.
#pragma once

#include <string>

// The built-in printer that writes a PDF file beside the text file.
inline constexpr const char* LUMO_PDF_PRINTER = "Lumo PDF";

// Whether a printer name stands for the built-in PDF printer. Printer names
// are matched as on Windows, letter case ignored; every part of the seam
// asks this one function.
bool AfxIsPdfPrinter(const std::string& strName);
