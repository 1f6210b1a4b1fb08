#include "SystemPrinterStore.h"

#include "PrinterNames.h"

BOOL CSystemPrinterStore::Exists(const std::string& strName)
{
    return AfxIsPdfPrinter(strName) ? m_pdf.Exists(strName) : m_cups.Exists(strName);
}

BOOL CSystemPrinterStore::ReadSettings(const std::string& strName, DEVMODEA& dm, BOOL& bDefault)
{
    if (AfxIsPdfPrinter(strName))
        return m_pdf.ReadSettings(strName, dm, bDefault);
    if (!m_cups.ReadSettings(strName, dm, bDefault))
        return FALSE;
    BOOL bPdfDefault = FALSE;
    if (bDefault && !m_pdf.ReadDefault(bPdfDefault))
        return FALSE;
    if (bPdfDefault)
        bDefault = FALSE;
    return TRUE;
}

BOOL CSystemPrinterStore::WriteSettings(const std::string& strName, const DEVMODEA& dm, BOOL bMakeDefault)
{
    if (AfxIsPdfPrinter(strName))
        return m_pdf.WriteSettings(strName, dm, bMakeDefault);
    if (!m_cups.WriteSettings(strName, dm, bMakeDefault))
        return FALSE;
    return bMakeDefault ? m_pdf.ClearDefault() : TRUE;
}

std::string CSystemPrinterStore::DefaultPrinter()
{
    // Settings of "Lumo PDF" that cannot be read leave open whether it was
    // made the default: the job goes there and meets that error, never to a
    // printer the user may have turned away from.
    const std::string strPdf = m_pdf.DefaultPrinter();
    return strPdf.empty() ? m_cups.DefaultPrinter() : strPdf;
}

std::vector<std::string> CSystemPrinterStore::EnumPrinters()
{
    std::vector<std::string> names{LUMO_PDF_PRINTER};
    for (std::string& name : m_cups.EnumPrinters())
        names.push_back(std::move(name));
    return names;
}

SHEETMARGINS CSystemPrinterStore::Margins(const std::string& strName, int cxHmm, int cyHmm)
{
    return AfxIsPdfPrinter(strName) ? SHEETMARGINS{} : m_cups.Margins(strName, cxHmm, cyHmm);
}
