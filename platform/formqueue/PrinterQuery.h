// What a driverless printer says of itself, asked over IPP at its own address.
#pragma once

#include <string>
#include <vector>

struct PrinterAnswer {
    bool bAnswered = false;
    std::string strError; // why it did not answer, when it did not
    std::vector<std::string> formats; // document-format-supported
    std::string strMakeAndModel;

    // Takes a format Lumo's output reaches through CUPS's filters: PDF, PWG
    // raster or Apple raster (URF), the formats of driverless printing.
    bool TakesLumoFormat() const;
};

// Whether strUri is an address a driverless queue can be made for (ipp, ipps).
bool IsIppUri(const std::string& strUri);

// Asks the printer at strUri for its description (Get-Printer-Attributes),
// waiting at most nSeconds for it to connect and to answer.
PrinterAnswer AskPrinter(const std::string& strUri, int nSeconds);
