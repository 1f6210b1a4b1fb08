/*
 * Holds a printer choice as two global memory blocks, a device mode and a names block, and turns
 * them into a printer context. The choice comes from the window system's dialog or from the
 * spooler's record of a named printer. Readers lock a block, check offsets or size against
 * GlobalSize and copy the data out before unlocking, so no pointer into a block outlives its lock.
 */
#include "PrintDialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "FrameworkIds.h"
#include "../spool/Spooler.h"
#include "WindowSystem.h"

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags) : m_bPrintSetupOnly(bPrintSetupOnly)
{
    m_pd.lStructSize = sizeof(PRINTDLGA);
    m_pd.Flags = bPrintSetupOnly ? dwFlags : dwFlags | PD_RETURNDC;
    m_pd.nFromPage = 1;
    m_pd.nToPage = 0xFFFF;
    m_pd.nMinPage = 1;
    m_pd.nMaxPage = 0xFFFF;
    m_pd.nCopies = 1;
}

// The dialog owns the context and both blocks, whoever put them in m_pd. Code that wants to keep a
// handle longer must take it out and set the field to null first.
CPrintDialog::~CPrintDialog()
{
    if (m_pd.hDC)
        DeleteDC(m_pd.hDC);
    GlobalFree(m_pd.hDevMode);
    GlobalFree(m_pd.hDevNames);
}

namespace {

// The three names of a DEVNAMES block, each within the block.
struct Names {
    std::string driver, device, output;
};

bool ReadNames(HGLOBAL hDevNames, Names& names)
{
    const size_t nSize = GlobalSize(hDevNames);
    const auto* p = static_cast<const char*>(GlobalLock(hDevNames));
    if (!p)
        return false;
    if (nSize < sizeof(DEVNAMES)) {
        GlobalUnlock(hDevNames);
        return false;
    }
    const auto* dn = reinterpret_cast<const DEVNAMES*>(p);
    // Offsets come from the block itself and are checked: one past the end gives an empty name,
    // and strnlen stops at the block's end if the terminator is missing. In a 100-byte block,
    // offset 90 reads at most 10 characters.
    auto at = [&](WORD off) {
        if (off >= nSize)
            return std::string();
        return std::string(p + off, strnlen(p + off, nSize - off));
    };
    names = {at(dn->wDriverOffset), at(dn->wDeviceOffset), at(dn->wOutputOffset)};
    GlobalUnlock(hDevNames);
    return true;
}

} // namespace

HDC CPrintDialog::CreatePrinterDC()
{
    Names names;
    if (!m_pd.hDevNames || !ReadNames(m_pd.hDevNames, names))
        return nullptr;
    DEVMODEA dm{};
    // Without a whole device mode the context is made with a null one, which means the printer's
    // defaults.
    const DEVMODEA* pdm = AfxReadDevMode(m_pd.hDevMode, dm) ? &dm : nullptr;
    // The old context goes only once the names are read, so unreadable names leave hDC as it was,
    // while a failed CreateDCA leaves it null.
    if (m_pd.hDC)
        DeleteDC(m_pd.hDC);
    m_pd.hDC = CreateDCA(names.driver.c_str(), names.device.c_str(), names.output.c_str(), pdm);
    return m_pd.hDC;
}

CString CPrintDialog::GetDeviceName() const
{
    return AfxGetDevNamesDevice(m_pd.hDevNames);
}

CString AfxGetDevNamesDevice(HGLOBAL hDevNames)
{
    Names names;
    return hDevNames && ReadNames(hDevNames, names) ? CString(names.device) : CString();
}

BOOL AfxReadDevMode(HGLOBAL hDevMode, DEVMODEA& dm)
{
    const auto* pDevMode = static_cast<const DEVMODEA*>(GlobalLock(hDevMode));
    if (!pDevMode)
        return FALSE;
    // GlobalSize may report more than was asked for, so a larger block is accepted too.
    const BOOL bWhole = GlobalSize(hDevMode) >= sizeof(DEVMODEA);
    if (bWhole)
        dm = *pDevMode;
    GlobalUnlock(hDevMode);
    return bWhole;
}

short AfxGetDevModeOrientation(HGLOBAL hDevMode)
{
    DEVMODEA dm{};
    const BOOL bRead = AfxReadDevMode(hDevMode, dm);
    if (bRead && (dm.dmOrientation == DMORIENT_PORTRAIT || dm.dmOrientation == DMORIENT_LANDSCAPE))
        return dm.dmOrientation;
    return 0;
}

BOOL AfxStorePrinterSelection(LPCSTR lpszPrinter, const DEVMODEA& dm, HGLOBAL* phDevMode, HGLOBAL* phDevNames)
{
    HGLOBAL hDevMode = GlobalAlloc(GHND, sizeof(DEVMODEA));
    HGLOBAL hDevNames = AfxCreateDevNames("", lpszPrinter, "");
    auto* pDevMode = static_cast<DEVMODEA*>(GlobalLock(hDevMode));
    if (!pDevMode || !hDevNames) {
        GlobalFree(hDevMode);
        GlobalFree(hDevNames);
        return FALSE;
    }
    *pDevMode = dm;
    GlobalUnlock(hDevMode);
    // The old blocks are freed after both new ones exist and dm is copied, so dm may even lie
    // inside the old device mode block.
    GlobalFree(*phDevMode);
    GlobalFree(*phDevNames);
    *phDevMode = hDevMode;
    *phDevNames = hDevNames;
    return TRUE;
}

BOOL AfxCreatePrinterSelection(LPCSTR lpszPrinter, HGLOBAL* phDevMode, HGLOBAL* phDevNames)
{
    if (!lpszPrinter || !phDevMode || !phDevNames)
        return FALSE;
    HANDLE hPrinter = nullptr;
    if (!OpenPrinterA(lpszPrinter, &hPrinter, nullptr))
        return FALSE;
    DWORD cbNeeded = 0;
    // The first call only asks for the size. The device mode may point into record, which
    // therefore has to live until AfxStorePrinterSelection has copied it.
    GetPrinterA(hPrinter, 2, nullptr, 0, &cbNeeded);
    std::vector<BYTE> record(cbNeeded);
    const BOOL bRead = cbNeeded > 0 && GetPrinterA(hPrinter, 2, record.data(), cbNeeded, &cbNeeded);
    ClosePrinter(hPrinter);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(record.data());
    if (!bRead || !info->pDevMode)
        return FALSE;
    return AfxStorePrinterSelection(lpszPrinter, *info->pDevMode, phDevMode, phDevNames);
}

int CPrintDialog::DoModal()
{
    CWindowSystem* pSystem = AfxGetWindowSystem();
    if (!pSystem || !pSystem->CanRunDialogs())
        return IDCANCEL;
    if (pSystem->RunPrintDialog(m_pd, m_bPrintSetupOnly) != IDOK)
        return IDCANCEL;
    // A print dialog that was accepted but yields no context counts as cancelled, so IDOK with
    // PD_RETURNDC set promises a usable hDC.
    if (!m_bPrintSetupOnly && (m_pd.Flags & PD_RETURNDC) && !CreatePrinterDC())
        return IDCANCEL;
    return IDOK;
}

HGLOBAL AfxCreateDevNames(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput)
{
    const std::string parts[] = {lpszDriver ? lpszDriver : "", lpszDevice ? lpszDevice : "",
                                 lpszOutput ? lpszOutput : ""};
    size_t nSize = sizeof(DEVNAMES);
    for (const std::string& part : parts)
        nSize += part.size() + 1;
    // Offsets are 16-bit WORDs, so a larger block could not be addressed. With an 8-byte DEVNAMES,
    // names "", "Office" and "" need 8 + 1 + 7 + 1 = 17 bytes and start at 8, 9 and 16.
    if (nSize > 0xFFFF)
        return nullptr;
    HGLOBAL h = GlobalAlloc(GHND, nSize);
    auto* p = static_cast<char*>(GlobalLock(h));
    if (!p)
        return GlobalFree(h);
    auto* dn = reinterpret_cast<DEVNAMES*>(p);
    WORD off = sizeof(DEVNAMES);
    WORD* offsets[] = {&dn->wDriverOffset, &dn->wDeviceOffset, &dn->wOutputOffset};
    for (int i = 0; i < 3; ++i) {
        *offsets[i] = off;
        std::memcpy(p + off, parts[i].c_str(), parts[i].size() + 1);
        off = static_cast<WORD>(off + parts[i].size() + 1);
    }
    GlobalUnlock(h);
    return h;
}
