// The built-in printer "Lumo PDF", always there. Its settings (orientation,
// copies, paper) and whether it is the default printer are kept in the user's
// configuration folder: $XDG_CONFIG_HOME/lumo/pdf-printer.conf, else
// $HOME/.config/lumo/pdf-printer.conf. A missing or unreadable file, or a
// value in it that makes no sense, reads as the defaults: portrait, 1 copy,
// A4, not the default printer.
#pragma once

#include <string>

#include "Spooler.h"

class CPdfPrinterStore : public CPrinterStore {
public:
    // Where the settings are kept, from the environment as it is now.
    static std::string SettingsPath();

    BOOL Exists(const std::string& strName) override;
    BOOL ReadSettings(const std::string& strName, DEVMODEA& dm, BOOL& bDefault) override;
    // Changes only the fields (among those dmFields names) that differ; a
    // paper it has no size for is left as it was. The file is replaced as a
    // whole (a temporary file in the same folder, synced, then renamed), so a
    // reader sees the old settings or the new ones, never a mix.
    BOOL WriteSettings(const std::string& strName, const DEVMODEA& dm, BOOL bMakeDefault) override;
    std::string DefaultPrinter() override;

    bool IsDefault() const;
    // Another printer was made the default. Writes only when it is the default now.
    BOOL ClearDefault();
};
