// The built-in printer "Lumo PDF", always there. Its settings (orientation,
// copies, paper) and whether it is the default printer are kept in the user's
// configuration folder: $XDG_CONFIG_HOME/lumo/pdf-printer.conf, else
// $HOME/.config/lumo/pdf-printer.conf. A missing file, or a value in it that
// makes no sense, reads as the defaults: portrait, 1 copy, A4, not the default
// printer. A file that is there but cannot be read (no permission, a folder
// or a FIFO in its place, an I/O error) is an error whose text names it, and
// it is never written over: settings that cannot be seen are not replaced.
#pragma once

#include <string>

#include "Spooler.h"

struct PAPERSIZE;

// The device mode "Lumo PDF" reports for these settings.
DEVMODEA AfxPdfPrinterDevMode(short nOrientation, short nCopies, const PAPERSIZE& paper);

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
    // "Lumo PDF" when it is the default, and also when its settings cannot be
    // read: a job then meets that error rather than going to another printer.
    std::string DefaultPrinter() override;

    // Whether it was made the default; FALSE when the settings cannot be read.
    BOOL ReadDefault(BOOL& bDefault) const;
    // The same, with settings that cannot be read taken as not the default.
    bool IsDefault() const;
    // Another printer was made the default. Writes only when it is the default
    // now; FALSE when the settings cannot be read.
    BOOL ClearDefault();
};
