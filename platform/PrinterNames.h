// Names of the printers every installation has.
#pragma once

// The built-in printer that writes a PDF file beside the text file.
inline constexpr const char* LUMO_PDF_PRINTER = "Lumo PDF";
