// The printers a user of this machine has: the built-in "Lumo PDF" and the
// destinations of CUPS. It is the spooler's store unless a test replaces it.
#pragma once

#include <string>

#include "CupsPrinterStore.h"
#include "PdfPrinterStore.h"

class CSystemPrinterStore : public CPrinterStore {
public:
    BOOL Exists(const std::string& strName) override;
    // A CUPS destination is not reported as the default while "Lumo PDF" is.
    BOOL ReadSettings(const std::string& strName, DEVMODEA& dm, BOOL& bDefault) override;
    // Making a CUPS destination the default takes that role from "Lumo PDF".
    BOOL WriteSettings(const std::string& strName, const DEVMODEA& dm, BOOL bMakeDefault) override;
    // "Lumo PDF" when it was made the default (or its settings cannot be
    // read), else CUPS's default destination.
    std::string DefaultPrinter() override;
    // "Lumo PDF" first, then CUPS's destinations.
    std::vector<std::string> EnumPrinters() override;
    // "Lumo PDF" prints to the sheet's edges.
    SHEETMARGINS Margins(const std::string& strName, int cxHmm, int cyHmm) override;

private:
    CPdfPrinterStore m_pdf;
    CCupsPrinterStore m_cups;
};
