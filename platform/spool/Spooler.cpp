/*
 * Serves printer records from whichever CPrinterStore is current. OpenPrinterA turns a name the
 * store knows into a handle, and GetPrinterA, SetPrinterA and ClosePrinter find that handle again
 * or fail with ERROR_INVALID_HANDLE. The store and the handle table are shared by the whole
 * process, and a handle holds just the name, so each read or write goes to the store in place at
 * that moment.
 */
#include "Spooler.h"

#include <cstring>

#include "../system/HandleTable.h"
#include "../system/SystemError.h"
#include "SystemPrinterStore.h"

namespace {

// Knows no printer: what a null store stands for.
class CNoPrinters : public CPrinterStore {
public:
    BOOL Exists(const std::string&) override { return Fail(); }
    BOOL ReadSettings(const std::string&, DEVMODEA&, BOOL&) override { return Fail(); }
    BOOL WriteSettings(const std::string&, const DEVMODEA&, BOOL) override { return Fail(); }

private:
    // Gives the operations that return BOOL a last error to report; the other queries keep the
    // base class's empty answers.
    static BOOL Fail()
    {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
};

std::unique_ptr<CPrinterStore>& Store()
{
    // Built on first use, so code that runs during static initialisation already finds a store.
    static std::unique_ptr<CPrinterStore> store = std::make_unique<CSystemPrinterStore>();
    return store;
}

struct PrinterHandle {
    std::string strName;
};

// Open printers by handle; an unknown handle is refused.
CHandleTable<PrinterHandle, HANDLE>& Handles()
{
    static CHandleTable<PrinterHandle, HANDLE> handles;
    return handles;
}

PrinterHandle* Find(HANDLE hPrinter)
{
    return Handles().Find(hPrinter);
}

// Rounds up to the strictest alignment: where that is 16, 136 becomes 144 and 144 stays. Offsets
// count from the start of the block, so the caller's buffer must be aligned as well.
constexpr size_t AlignUp(size_t n)
{
    return (n + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
}

} // namespace

std::unique_ptr<CPrinterStore> AfxSetPrinterStore(std::unique_ptr<CPrinterStore> store)
{
    auto previous = std::move(Store());
    // Null is swapped for a store that refuses, because the other functions dereference Store()
    // unchecked.
    Store() = store ? std::move(store) : std::make_unique<CNoPrinters>();
    return previous;
}

CPrinterStore& AfxGetPrinterStore()
{
    // The reference lasts no longer than the store itself, which the next AfxSetPrinterStore hands
    // to its caller.
    return *Store();
}

std::vector<std::string> AfxEnumPrinters()
{
    return Store()->EnumPrinters();
}

BOOL OpenPrinterA(LPCSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSA* /*pDefault*/)
{
    // Cleared first, so a failed open leaves a null handle instead of an old value.
    if (phPrinter)
        *phPrinter = nullptr;
    if (!pPrinterName || !phPrinter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Store()->Exists(pPrinterName))
        return FALSE;
    *phPrinter = Handles().Add(std::make_unique<PrinterHandle>(PrinterHandle{pPrinterName}));
    return TRUE;
}

BOOL GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded)
{
    PrinterHandle* handle = Find(hPrinter);
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Level != 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Record, then the device mode, then the printer name, in one block.
    const size_t offDevMode = AlignUp(sizeof(PRINTER_INFO_2A));
    const size_t offName = offDevMode + sizeof(DEVMODEA);
    const size_t cbNeeded = offName + handle->strName.size() + 1;
    // Set before the buffer is tested, so a call with a null buffer learns the size without
    // reading any settings.
    if (pcbNeeded)
        *pcbNeeded = static_cast<DWORD>(cbNeeded);
    if (!pPrinter || cbBuf < cbNeeded) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Read into a local, so a store that fails leaves the caller's buffer untouched.
    DEVMODEA dm{};
    BOOL bDefault = FALSE;
    if (!Store()->ReadSettings(handle->strName, dm, bDefault))
        return FALSE;

    // Fields not filled below, such as pDriverName and cJobs, reach the caller as null or zero.
    std::memset(pPrinter, 0, cbNeeded);
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(pPrinter);
    auto* pDevMode = reinterpret_cast<DEVMODEA*>(pPrinter + offDevMode);
    auto* pName = reinterpret_cast<char*>(pPrinter + offName);
    *pDevMode = dm;
    // The block has room for the bare DEVMODEA only; the name starts right after it, where extra
    // driver data would be looked for.
    pDevMode->dmDriverExtra = 0;
    std::memcpy(pName, handle->strName.c_str(), handle->strName.size() + 1);
    // These pointers lead into the caller's own buffer, so a byte copy of the record still depends
    // on the original.
    info->pPrinterName = pName;
    info->pDevMode = pDevMode;
    info->Attributes = bDefault ? PRINTER_ATTRIBUTE_DEFAULT : 0;
    return TRUE;
}

BOOL SetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD /*Command*/)
{
    PrinterHandle* handle = Find(hPrinter);
    if (!handle) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(pPrinter);
    if (Level != 2 || !info || !info->pDevMode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the device mode and the default bit are taken; the printer is the handle's, whatever
    // name the record carries.
    return Store()->WriteSettings(handle->strName, *info->pDevMode,
                                  (info->Attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0);
}

BOOL ClosePrinter(HANDLE hPrinter)
{
    if (!Handles().Remove(hPrinter)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
