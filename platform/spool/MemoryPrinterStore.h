// A store that knows only "Lumo PDF", the default printer, with settings
// held in memory for the life of the run: a print server's filter must not
// read or write a user's files.
#pragma once

#include "PpdSheets.h"
#include "Spooler.h"

struct PAPERSIZE;

class CMemoryPrinterStore : public CPrinterStore {
public:
    // The settings to start from; a paper, orientation or copies that makes
    // no sense reads as A4, portrait, 1 copy.
    // The margins are those of the queue's PPD, when it has one.
    explicit CMemoryPrinterStore(const DEVMODEA& dm, CPpdSheets sheets = {});

    BOOL Exists(const std::string& strName) override;
    BOOL ReadSettings(const std::string& strName, DEVMODEA& dm, BOOL& bDefault) override;
    // Changes orientation, copies and paper as dmFields names them.
    BOOL WriteSettings(const std::string& strName, const DEVMODEA& dm, BOOL bMakeDefault) override;
    std::string DefaultPrinter() override;
    std::vector<std::string> EnumPrinters() override;
    SHEETMARGINS Margins(const std::string& strName, int cxHmm, int cyHmm) override;

private:
    void Apply(const DEVMODEA& dm);

    short m_nOrientation = DMORIENT_PORTRAIT;
    short m_nCopies = 1;
    const PAPERSIZE* m_pPaper = nullptr;
    CPpdSheets m_sheets;
};
