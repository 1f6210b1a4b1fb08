// Printer contexts: a QPrinter for a CUPS queue, or for the built-in
// "Lumo PDF" printer, which writes the job to a PDF file through a temporary
// file renamed at the end, so that a failed job leaves no half-written PDF
// and never destroys the previous one.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "PainterDevice.h"
#include "PaperSizes.h"
#include "PrinterNames.h"
#include "QtApplication.h"
#include "Spooler.h"
#include "SystemError.h"

namespace {

// The sheet a device mode names: a paper of the one table of sizes, or a user
// size in tenths of a millimetre. It is Qt's named size where Qt has one of
// exactly that size, so that the printing system gets the media's own name.
// None for a paper that has no size here.
std::optional<QPageSize> PageSizeOf(const DEVMODEA& dm)
{
    QSizeF mm;
    if (dm.dmPaperSize == DMPAPER_USER) {
        if (dm.dmPaperWidth <= 0 || dm.dmPaperLength <= 0)
            return std::nullopt;
        mm = QSizeF(dm.dmPaperWidth / 10.0, dm.dmPaperLength / 10.0);
    } else if (const PAPERSIZE* pPaper = AfxPaperFromNumber(dm.dmPaperSize)) {
        mm = QSizeF(pPaper->cxHmm / 100.0, pPaper->cyHmm / 100.0);
    } else {
        return std::nullopt;
    }
    return QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The name Qt knows a printer by: the same name, or the one that differs
// only in letter case, as CUPS matches queue names; empty when Qt knows none.
QString QtPrinterName(const std::string& strPrinter)
{
    const QString name = QString::fromStdString(strPrinter);
    const QStringList known = QPrinterInfo::availablePrinterNames();
    if (known.contains(name))
        return name;
    for (const QString& candidate : known)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    return {};
}

class PrinterDevice : public PainterDevice {
public:
    PrinterDevice(const std::string& strPrinter, const DEVMODEA* pdm)
        : m_printer(QPrinter::HighResolution), m_bPdf(AfxIsPdfPrinter(strPrinter))
    {
        if (m_bPdf) {
            m_printer.setOutputFormat(QPrinter::PdfFormat);
            // The whole sheet is printable: a form bitmap lands where its
            // position on the paper says.
            m_printer.setFullPage(false);
            m_printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        } else {
            // Qt takes a name it does not know for a PDF file to write: such
            // a printer is refused, never quietly turned into a file.
            const QString name = QtPrinterName(strPrinter);
            m_printer.setOutputFormat(QPrinter::NativeFormat);
            if (!name.isEmpty())
                m_printer.setPrinterName(name);
            m_bKnown = !name.isEmpty() && m_printer.outputFormat() == QPrinter::NativeFormat &&
                       m_printer.printerName() == name && m_printer.isValid();
        }
        if (pdm && IsValid())
            Apply(*pdm);
    }

    ~PrinterDevice() override { AbortDoc(); }

    bool IsValid() const { return m_bPdf || m_bKnown; }

    double DpiX() const override { return m_printer.resolution(); }
    double DpiY() const override { return m_printer.resolution(); }
    QSizeF PrintableSize() const override
    {
        return m_printer.pageLayout().paintRectPixels(m_printer.resolution()).size();
    }
    QSizeF PrintableSizeMm() const override { return m_printer.pageLayout().paintRect(QPageLayout::Millimeter).size(); }
    QSizeF PhysicalSize() const override
    {
        return m_printer.pageLayout().fullRectPixels(m_printer.resolution()).size();
    }
    QPointF PhysicalOffset() const override
    {
        const int res = m_printer.resolution();
        return m_printer.pageLayout().paintRectPixels(res).topLeft() -
               m_printer.pageLayout().fullRectPixels(res).topLeft();
    }

    BOOL Reset(const DEVMODEA& dm) override
    {
        Flush();
        Apply(dm);
        return TRUE;
    }

    int StartDoc(const DOCINFOA* lpdi) override
    {
        if (m_painter.isActive())
            return -1;
        if (lpdi && lpdi->lpszDocName)
            m_printer.setDocName(QString::fromLocal8Bit(lpdi->lpszDocName));
        if (m_bPdf) {
            if (!lpdi || !lpdi->lpszOutput || !*lpdi->lpszOutput) {
                AfxSetLastError(ERROR_INVALID_PARAMETER, "The PDF printer needs a file to write.");
                return -1;
            }
            if (!MakeTemporaryFile(lpdi->lpszOutput))
                return -1;
            m_printer.setOutputFileName(QString::fromLocal8Bit(m_strTemp.c_str()));
        }
        if (!m_painter.begin(&m_printer)) {
            AfxSetLastError(ERROR_PRINT_SYSTEM, "The print job could not be started.");
            RemoveTemporaryFile();
            return -1;
        }
        m_bFirstPage = true;
        return 1;
    }

    int StartPage() override
    {
        if (!m_painter.isActive())
            return -1;
        if (!m_bFirstPage && !m_printer.newPage())
            return -1;
        m_bFirstPage = false;
        return 1;
    }

    int EndPage() override
    {
        if (!m_painter.isActive())
            return -1;
        Flush();
        return 1;
    }

    int EndDoc() override
    {
        if (!m_painter.isActive())
            return -1;
        Flush();
        const bool bEnded = m_painter.end();
        if (!m_bPdf)
            return bEnded ? 1 : -1;
        if (!bEnded || std::rename(m_strTemp.c_str(), m_strFinal.c_str()) != 0) {
            AfxSetLastError(ERROR_PRINT_SYSTEM, std::string("The PDF file could not be written: ") + std::strerror(errno));
            RemoveTemporaryFile();
            return -1;
        }
        m_strTemp.clear();
        return 1;
    }

    int AbortDoc() override
    {
        if (!m_painter.isActive())
            return -1;
        if (!m_bPdf)
            m_printer.abort();
        m_painter.end();
        RemoveTemporaryFile();
        return 1;
    }

protected:
    QPainter* Painter() override { return m_painter.isActive() ? &m_painter : nullptr; }

private:
    void Apply(const DEVMODEA& dm)
    {
        if (dm.dmOrientation == DMORIENT_PORTRAIT || dm.dmOrientation == DMORIENT_LANDSCAPE)
            m_printer.setPageOrientation(dm.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                                : QPageLayout::Portrait);
        const std::optional<QPageSize> size = dm.dmFields & DM_PAPERSIZE ? PageSizeOf(dm) : std::nullopt;
        if (size)
            m_printer.setPageSize(*size);
        m_printer.setCopyCount(dm.dmCopies > 0 ? dm.dmCopies : 1);
        if (dm.dmFields & DM_DUPLEX)
            m_printer.setDuplex(dm.dmDuplex == DMDUP_VERTICAL     ? QPrinter::DuplexLongSide
                                : dm.dmDuplex == DMDUP_HORIZONTAL ? QPrinter::DuplexShortSide
                                                                  : QPrinter::DuplexNone);
        if (dm.dmFields & DM_COLOR)
            m_printer.setColorMode(dm.dmColor == DMCOLOR_COLOR ? QPrinter::Color : QPrinter::GrayScale);
    }

    bool MakeTemporaryFile(const std::string& strFinal)
    {
        m_strFinal = strFinal;
        const size_t slash = strFinal.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : strFinal.substr(0, slash);
        const std::string base = slash == std::string::npos ? strFinal : strFinal.substr(slash + 1);
        std::string pattern = dir + "/." + base + ".XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            AfxSetLastError(ERROR_PRINT_SYSTEM, std::string("The PDF file could not be created: ") + std::strerror(errno));
            return false;
        }
        m_strTemp = pattern;
        // mkstemp makes the file private; the finished PDF is the user's like
        // any file they create: 0666 less the umask (read back by setting it).
        const mode_t mask = ::umask(0);
        ::umask(mask);
        const bool bModeSet = ::fchmod(fd, 0666 & ~mask) == 0;
        const int nErrno = errno;
        ::close(fd);
        if (!bModeSet) {
            AfxSetLastError(ERROR_PRINT_SYSTEM, std::string("The PDF file could not be created: ") + std::strerror(nErrno));
            RemoveTemporaryFile();
            return false;
        }
        return true;
    }

    void RemoveTemporaryFile()
    {
        if (!m_strTemp.empty())
            std::remove(m_strTemp.c_str());
        m_strTemp.clear();
    }

    QPrinter m_printer;
    QPainter m_painter;
    bool m_bPdf;
    bool m_bKnown = false;
    bool m_bFirstPage = true;
    std::string m_strTemp;
    std::string m_strFinal;
};

} // namespace

HDC CreateDCA(LPCSTR /*pwszDriver*/, LPCSTR pwszDevice, LPCSTR /*pszPort*/, const DEVMODEA* pdm)
{
    if (!pwszDevice || !*pwszDevice) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    // Only a printer the spooler knows gets a context.
    HANDLE hPrinter = nullptr;
    if (!OpenPrinterA(pwszDevice, &hPrinter, nullptr))
        return nullptr;
    ClosePrinter(hPrinter);
    AfxEnsureQtApplication();
    auto device = std::make_unique<PrinterDevice>(pwszDevice, pdm);
    if (!device->IsValid()) {
        AfxSetLastError(ERROR_INVALID_PRINTER_NAME, std::string("The printer \"") + pwszDevice +
                                                        "\" is not among the printers this system can print to.");
        return nullptr;
    }
    return AfxAddDC(std::move(device));
}

HDC ResetDCA(HDC hdc, const DEVMODEA* lpdm)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc || !lpdm)
        return nullptr;
    return dc->Reset(*lpdm) ? hdc : nullptr;
}

int StartDocA(HDC hdc, const DOCINFOA* lpdi)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->StartDoc(lpdi) : -1;
}

int StartPage(HDC hdc)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->StartPage() : -1;
}

int EndPage(HDC hdc)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->EndPage() : -1;
}

int EndDoc(HDC hdc)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->EndDoc() : -1;
}

int AbortDoc(HDC hdc)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->AbortDoc() : -1;
}
