// The print dialog record: the chosen printer's device mode and names in
// movable global blocks, its device context, and the page range.
#pragma once

#include "../system/CString.h"
#include "../drawing/DeviceContext.h"
#include "../system/DevMode.h"
#include "../system/Memory.h"
#include "../system/Types.h"

inline constexpr DWORD PD_ALLPAGES = 0x00000000;
inline constexpr DWORD PD_PAGENUMS = 0x00000002;
inline constexpr DWORD PD_NOSELECTION = 0x00000004;
inline constexpr DWORD PD_RETURNDC = 0x00000100;
inline constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;

struct PRINTDLGA {
    DWORD lStructSize;
    HANDLE hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
};
using PRINTDLG = PRINTDLGA;

class CPrintDialog {
public:
    // The print dialog returns a printer context; Print Setup only chooses.
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION);
    ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // Shows the dialog on the printer in hDevNames and hDevMode; on IDOK
    // they hold the choice (and hDC the printer context, for the print
    // dialog). IDCANCEL at once where no one can answer a dialog.
    int DoModal();

    // Makes the printer context named by hDevNames with the device mode in
    // hDevMode; null when there is none to make.
    HDC CreatePrinterDC();
    CString GetDeviceName() const;

    PRINTDLGA m_pd{};
    BOOL m_bPrintSetupOnly;
};

// Fills hDevNames with a printer's driver, device and output names.
HGLOBAL AfxCreateDevNames(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput);
// A printer's device mode and its names, as new blocks in place of the
// ones given, which are freed; FALSE (and those left as they were) when
// the blocks cannot be made.
BOOL AfxStorePrinterSelection(LPCSTR lpszPrinter, const DEVMODEA& dm, HGLOBAL* phDevMode, HGLOBAL* phDevNames);
// The named printer's saved device mode and its names, stored so; FALSE
// (and no block) when the spooler does not know it.
BOOL AfxCreatePrinterSelection(LPCSTR lpszPrinter, HGLOBAL* phDevMode, HGLOBAL* phDevNames);
// The printer named in a names block; empty when there is none.
CString AfxGetDevNamesDevice(HGLOBAL hDevNames);
// A copy of a device mode block; FALSE (and dm untouched) when there is no
// block or it is too small to hold one.
BOOL AfxReadDevMode(HGLOBAL hDevMode, DEVMODEA& dm);
// The portrait or landscape of a device mode block; 0 when it holds neither.
short AfxGetDevModeOrientation(HGLOBAL hDevMode);
