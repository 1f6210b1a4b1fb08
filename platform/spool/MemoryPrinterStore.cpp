/*
 * Holds the PDF printer's settings in members. The constructor starts from A4 and runs the given
 * device mode through Apply, the same path WriteSettings takes, and ReadSettings builds a new
 * device mode from the result. Names that AfxIsPdfPrinter rejects get an invalid-name error, or
 * default margins from Margins.
 */
#include "MemoryPrinterStore.h"

#include <cstring>
#include <utility>

#include "PaperSizes.h"
#include "PdfPrinterStore.h"
#include "PrinterNames.h"
#include "../system/SystemError.h"

namespace {

BOOL FailNotPdf()
{
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
}

} // namespace

CMemoryPrinterStore::CMemoryPrinterStore(const DEVMODEA& dm, CPpdSheets sheets)
    : m_pPaper(AfxPaperFromNumber(DMPAPER_A4)), m_sheets(std::move(sheets))
{
    Apply(dm);
}

// Takes over only fields that are flagged and valid; the rest keep their values, so a copy count
// of 0 leaves the old count.
void CMemoryPrinterStore::Apply(const DEVMODEA& dm)
{
    if ((dm.dmFields & DM_ORIENTATION) &&
        (dm.dmOrientation == DMORIENT_PORTRAIT || dm.dmOrientation == DMORIENT_LANDSCAPE))
        m_nOrientation = dm.dmOrientation;
    if ((dm.dmFields & DM_COPIES) && dm.dmCopies >= 1)
        m_nCopies = dm.dmCopies;
    const PAPERSIZE* pPaper = nullptr;
    if (dm.dmFields & DM_PAPERSIZE)
        pPaper = AfxPaperFromNumber(dm.dmPaperSize);
    // The form name counts only when the number is unflagged or unknown. strnlen bounds the read,
    // since a name that fills the field has no terminator.
    if (!pPaper && (dm.dmFields & DM_FORMNAME)) {
        const auto* form = reinterpret_cast<const char*>(dm.dmFormName);
        pPaper = AfxPaperFromName(std::string(form, strnlen(form, CCHFORMNAME)));
    }
    // An unknown paper keeps the old one, as ReadSettings dereferences this pointer.
    if (pPaper)
        m_pPaper = pPaper;
}

BOOL CMemoryPrinterStore::Exists(const std::string& strName)
{
    return AfxIsPdfPrinter(strName) ? TRUE : FailNotPdf();
}

BOOL CMemoryPrinterStore::ReadSettings(const std::string& strName, DEVMODEA& dm, BOOL& bDefault)
{
    if (!AfxIsPdfPrinter(strName))
        return FailNotPdf();
    dm = AfxPdfPrinterDevMode(m_nOrientation, m_nCopies, *m_pPaper);
    bDefault = TRUE;
    return TRUE;
}

BOOL CMemoryPrinterStore::WriteSettings(const std::string& strName, const DEVMODEA& dm, BOOL /*bMakeDefault*/)
{
    if (!AfxIsPdfPrinter(strName))
        return FailNotPdf();
    Apply(dm);
    return TRUE;
}

std::string CMemoryPrinterStore::DefaultPrinter()
{
    return LUMO_PDF_PRINTER;
}

std::vector<std::string> CMemoryPrinterStore::EnumPrinters()
{
    return {LUMO_PDF_PRINTER};
}

SHEETMARGINS CMemoryPrinterStore::Margins(const std::string& strName, int cxHmm, int cyHmm)
{
    return AfxIsPdfPrinter(strName) ? m_sheets.Margins(cxHmm, cyHmm) : SHEETMARGINS{};
}
