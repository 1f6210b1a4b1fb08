// The destinations of the CUPS server this process prints to, and their saved
// defaults kept the CUPS way (lpoptions, the same settings lp and lpoptions
// use). The default destination is CUPS's: the user's lpoptions, then the
// system's, then the server's; one chosen in LPDEST, PRINTER or lpoptions
// stays the default even when the server cannot confirm it.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Spooler.h"

class CCupsPrinterStore : public CPrinterStore {
public:
    BOOL Exists(const std::string& strName) override;
    // The device mode from the saved defaults: orientation-requested, copies,
    // media (the printer's default size when none is saved), sides and
    // print-color-mode. bDefault: the destination is CUPS's default.
    BOOL ReadSettings(const std::string& strName, DEVMODEA& dm, BOOL& bDefault) override;
    // Saves only the fields (among those dmFields names) that differ from the
    // saved defaults; every other saved option, and every other destination's,
    // stays as it was.
    BOOL WriteSettings(const std::string& strName, const DEVMODEA& dm, BOOL bMakeDefault) override;
    std::string DefaultPrinter() override;
    // The destinations themselves, without their saved instances.
    std::vector<std::string> EnumPrinters() override;
    // As the queue's driver says for the size nearest the sheet; asked once
    // per queue and sheet, since every page of a job lays out the same sheet.
    SHEETMARGINS Margins(const std::string& strName, int cxHmm, int cyHmm) override;

    // Whether CUPS could have a queue of this name: 1 to 127 bytes, none of
    // them a control character, a space, DEL, / \ ? ' " or #. Other names are
    // never sent to the server.
    static bool IsQueueName(const std::string& strName);

private:
    std::map<std::tuple<std::string, int, int>, SHEETMARGINS> m_margins;
};
