/*
 * Compares the whole name with the built-in printer's, character by character in lower case, once
 * the lengths are known to agree.
 */
#include "PrinterNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>

bool AfxIsPdfPrinter(const std::string& strName)
{
    const size_t nLength = std::strlen(LUMO_PDF_PRINTER);
    return strName.size() == nLength &&
           std::equal(strName.begin(), strName.end(), LUMO_PDF_PRINTER, [](unsigned char a, unsigned char b) {
               return std::tolower(a) == std::tolower(b);
           });
}
