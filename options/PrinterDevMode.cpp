#include "PrinterDevMode.h"

#include <cstdio>
#include <cstring>

#include "../platform/system/Memory.h"
#include "../platform/framework/MessageBox.h"
#include "../platform/spool/Spooler.h"
#include "../platform/system/SystemError.h"

namespace {

constexpr size_t DEVMODE_PUBLIC = 156;
constexpr DWORD ERROR_TEXT_SIZE = 300;

void ShowPrinterError(LPCSTR lpszPrinter)
{
    const DWORD dwError = GetLastError();
    char szText[ERROR_TEXT_SIZE] = "";
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, dwError, LANG_USER_DEFAULT, szText,
                       ERROR_TEXT_SIZE - 1, nullptr) == 0)
        std::snprintf(szText, sizeof szText, "errore %lu", static_cast<unsigned long>(dwError));
    MessageBoxA(nullptr, szText, lpszPrinter, MB_ICONINFORMATION | MB_OK);
}

// The printer's level-2 record in a zero-filled block of its own, or null
// (with the last error set) when there is no record holding a device mode.
class CPrinterRecord {
public:
    explicit CPrinterRecord(HANDLE hPrinter)
    {
        DWORD cbNeeded = 0;
        GetPrinterA(hPrinter, 2, nullptr, 0, &cbNeeded);
        if (cbNeeded < sizeof(PRINTER_INFO_2))
            return;
        m_hBlock = LocalAlloc(LMEM_ZEROINIT, cbNeeded);
        if (!m_hBlock) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return;
        }
        if (!GetPrinterA(hPrinter, 2, static_cast<LPBYTE>(m_hBlock), cbNeeded, &cbNeeded))
            return;
        auto* pInfo = static_cast<PRINTER_INFO_2*>(m_hBlock);
        if (pInfo->pDevMode)
            m_pInfo = pInfo;
        else
            SetLastError(ERROR_INVALID_PRINTER_NAME);
    }
    ~CPrinterRecord() { LocalFree(m_hBlock); }
    CPrinterRecord(const CPrinterRecord&) = delete;
    CPrinterRecord& operator=(const CPrinterRecord&) = delete;

    PRINTER_INFO_2* Get() const { return m_pInfo; }

private:
    HLOCAL m_hBlock = nullptr;
    PRINTER_INFO_2* m_pInfo = nullptr;
};

// An open printer, closed when it goes out of scope.
class CPrinterHandle {
public:
    explicit CPrinterHandle(LPCSTR lpszPrinter) { OpenPrinterA(lpszPrinter, &m_hPrinter, nullptr); }
    ~CPrinterHandle()
    {
        if (m_hPrinter)
            ClosePrinter(m_hPrinter);
    }
    CPrinterHandle(const CPrinterHandle&) = delete;
    CPrinterHandle& operator=(const CPrinterHandle&) = delete;

    HANDLE Get() const { return m_hPrinter; }

private:
    HANDLE m_hPrinter = nullptr;
};

} // namespace

BOOL GetPrinterDevMode(LPCSTR lpszPrinter, DEVMODEA* pDevMode)
{
    CPrinterHandle printer(lpszPrinter);
    if (!printer.Get()) {
        ShowPrinterError(lpszPrinter);
        return 0;
    }
    CPrinterRecord record(printer.Get());
    if (!record.Get()) {
        // No device mode to copy from: the same outcome as a printer that
        // cannot be opened.
        ShowPrinterError(lpszPrinter);
        return 0;
    }
    std::memcpy(pDevMode, record.Get()->pDevMode, DEVMODE_PUBLIC);
    return 1;
}

void SetPrinterDevMode(LPCSTR lpszPrinter, const DEVMODEA* pDevMode)
{
    CPrinterHandle printer(lpszPrinter);
    if (!printer.Get())
        return;
    CPrinterRecord record(printer.Get());
    PRINTER_INFO_2* pInfo = record.Get();
    if (!pInfo)
        return;
    pInfo->Attributes |= PRINTER_ATTRIBUTE_DEFAULT;
    // Only the public bytes: the driver's private bytes stay as the printer had them.
    std::memcpy(pInfo->pDevMode, pDevMode, DEVMODE_PUBLIC);
    SetPrinterA(printer.Get(), 2, reinterpret_cast<LPBYTE>(pInfo), 0);
}
