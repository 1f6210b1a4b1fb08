// The print spooler: printers opened by name, their level-2 records with the
// stored device mode, written back with the default attribute.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../system/DevMode.h"
#include "../system/Types.h"

inline constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;

struct PRINTER_DEFAULTSA {
    LPSTR pDatatype;
    LPDEVMODEA pDevMode;
    DWORD DesiredAccess;
};

struct PRINTER_INFO_2A {
    LPSTR pServerName;
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    LPDEVMODEA pDevMode;
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    LPVOID pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
using PRINTER_INFO_2 = PRINTER_INFO_2A;

BOOL OpenPrinterA(LPCSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSA* pDefault);
// Level 2 only. With too small a buffer: FALSE, ERROR_INSUFFICIENT_BUFFER and
// the size needed in *pcbNeeded.
BOOL GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
// Level 2 only: stores the record's device mode as the printer's saved
// settings; PRINTER_ATTRIBUTE_DEFAULT makes it the default printer.
BOOL SetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
BOOL ClosePrinter(HANDLE hPrinter);

// What a printer cannot print on at the edges of a sheet, in hundredths of a
// millimetre.
struct SHEETMARGINS {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Where printers and their saved settings live. Each operation sets the last
// error (with its text) when it fails.
class CPrinterStore {
public:
    virtual ~CPrinterStore() = default;
    virtual BOOL Exists(const std::string& strName) = 0;
    virtual BOOL ReadSettings(const std::string& strName, DEVMODEA& dm, BOOL& bDefault) = 0;
    virtual BOOL WriteSettings(const std::string& strName, const DEVMODEA& dm, BOOL bMakeDefault) = 0;
    // The printer jobs go to when none is named; empty when the store knows none.
    virtual std::string DefaultPrinter() { return {}; }
    // Every printer it knows, for a user to choose from.
    virtual std::vector<std::string> EnumPrinters() { return {}; }
    // The margins of a portrait sheet of cxHmm x cyHmm on this printer; none
    // when the printer does not say.
    virtual SHEETMARGINS Margins(const std::string& /*strName*/, int /*cxHmm*/, int /*cyHmm*/) { return {}; }
};

// Replaces the store the spooler functions use; returns the one it replaces.
// The process starts with the system's printers (the built-in "Lumo PDF" and
// the CUPS destinations); a null store knows no printer at all.
std::unique_ptr<CPrinterStore> AfxSetPrinterStore(std::unique_ptr<CPrinterStore> store);
// The store the spooler functions use now.
CPrinterStore& AfxGetPrinterStore();
// The names of every printer the spooler knows.
std::vector<std::string> AfxEnumPrinters();
