/*
 * Asks the printer store for the default and replaces an empty answer.
 */
#include "Printers.h"

#include "Spooler.h"

std::string AfxGetCurrentPrinter()
{
    std::string strPrinter = AfxGetPrinterStore().DefaultPrinter();
    return strPrinter.empty() ? LUMO_PDF_PRINTER : strPrinter;
}
