// Printer contexts: every printer job, for the built-in "Lumo PDF" printer
// and for CUPS queues alike, is a PDF written by our own writer as the pages
// are printed, straight into the job's sink (a file renamed when the job
// ends, or the CUPS job's document). No window system is needed.
#include "PdfDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../drawing/ByteFingerprint.h"
#include "../drawing/DeviceBackend.h"
#include "../drawing/DibDecoder.h"
#include "../spool/FilterMode.h"
#include "../drawing/FontFace.h"
#include "../spool/JobSink.h"
#include "../spool/PaperSizes.h"
#include "PdfWriter.h"
#include "../drawing/PrinterContext.h"
#include "../spool/Spooler.h"
#include "../system/SystemError.h"
#include "../system/TermSignals.h"

namespace {

// Device units of a printer context: fine enough that no position rounds.
constexpr double DEVICE_DPI = 1200.0;
constexpr double POINTS_PER_UNIT = 72.0 / DEVICE_DPI;
constexpr double UNITS_PER_HMM = DEVICE_DPI / 2540.0; // per hundredth of a millimetre
constexpr double SAME_POSITION = 0.01; // device units
// Blank columns a text run is carried across, rather than started anew.
constexpr double MAX_BLANK_COLUMNS = 256;
// A form is refused before it is drawn when no PDF image could hold it.
static_assert(DIB_MAX_SIDE <= static_cast<size_t>(PDF_MAX_IMAGE_SIDE));

// The sheet a device mode names, portrait, in hundredths of a millimetre: a
// paper of the one table of sizes, or a user size; A4 for one it does not name.
DSIZE SheetOf(const DEVMODEA& dm)
{
    if ((dm.dmFields & DM_PAPERSIZE) && dm.dmPaperSize == DMPAPER_USER && dm.dmPaperWidth > 0 && dm.dmPaperLength > 0)
        return {dm.dmPaperWidth * 10.0, dm.dmPaperLength * 10.0};
    const PAPERSIZE* pPaper = (dm.dmFields & DM_PAPERSIZE) ? AfxPaperFromNumber(dm.dmPaperSize) : nullptr;
    if (!pPaper)
        pPaper = AfxPaperFromNumber(DMPAPER_A4);
    return {static_cast<double>(pPaper->cxHmm), static_cast<double>(pPaper->cyHmm)};
}

class PdfDevice : public DeviceContext {
public:
    PdfDevice(const std::string& strPrinter, const DEVMODEA* pdm) : m_strPrinter(strPrinter)
    {
        m_dm.dmSize = sizeof(DEVMODEA);
        m_dm.dmOrientation = DMORIENT_PORTRAIT;
        m_dm.dmCopies = 1;
        if (pdm)
            m_dm = *pdm;
        Layout();
    }

    ~PdfDevice() override { AbortDoc(); }

    double DpiX() const override { return DEVICE_DPI; }
    double DpiY() const override { return DEVICE_DPI; }
    DSIZE PrintableSize() const override { return m_printable; }
    DSIZE PhysicalSize() const override { return m_physical; }
    DPOINT PhysicalOffset() const override { return m_offset; }

    BOOL Reset(const DEVMODEA& dm) override
    {
        m_dm = dm;
        Layout();
        return TRUE;
    }

    int StartDoc(const DOCINFOA* lpdi) override
    {
        if (m_pWriter)
            return -1;
        JOBSETTINGS job;
        job.strPrinter = m_strPrinter;
        job.strTitle = lpdi && lpdi->lpszDocName ? lpdi->lpszDocName : "";
        job.strOutput = lpdi && lpdi->lpszOutput ? lpdi->lpszOutput : "";
        // A print server's filter reads a file with no name of its own: the
        // job is titled as the server titled it.
        if (const FILTERJOB* pFilter = AfxGetFilterJob())
            job.strTitle = pFilter->strTitle;
        job.dm = m_dm;
        // Every job has its copies and its orientation, named or not: the
        // job's own settings go into them whatever the driver marked.
        if (job.dm.dmCopies >= 1)
            job.dm.dmFields |= DM_COPIES;
        if (job.dm.dmOrientation == DMORIENT_PORTRAIT || job.dm.dmOrientation == DMORIENT_LANDSCAPE)
            job.dm.dmFields |= DM_ORIENTATION;
        m_pSink = AfxOpenJobSink(job);
        if (!m_pSink)
            return -1;
        m_pWriter = std::make_unique<CPdfWriter>(*m_pSink);
        m_pWriter->SetCopies(m_pSink->DocumentCopies());
        // A job cancelled while the writer ends it stops there.
        m_pWriter->SetCancelCheck([] { return AfxCaughtTermSignal() != 0; });
        m_nPagesWritten = 0;
        PDFINFO info;
        info.strTitle = job.strTitle;
        if (!m_pWriter->Begin(info)) {
            AbortDoc();
            return -1;
        }
        m_fonts.clear();
        m_images.clear();
        m_strLost.clear();
        return 1;
    }

    int StartPage() override
    {
        if (!m_pWriter || m_bInPage)
            return -1;
        m_bInPage = m_pWriter->BeginPage(m_physical.cx * POINTS_PER_UNIT, m_physical.cy * POINTS_PER_UNIT);
        return m_bInPage ? 1 : -1;
    }

    int EndPage() override
    {
        if (!m_pWriter || !m_bInPage)
            return -1;
        Flush();
        m_bInPage = FALSE;
        // Text or a form that could not be written is a page that cannot be printed.
        if (!m_strLost.empty()) {
            AfxSetLastError(ERROR_PRINT_SYSTEM, m_strLost);
            return -1;
        }
        if (!m_pWriter->EndPage())
            return -1;
        m_pSink->PageWritten(++m_nPagesWritten);
        return 1;
    }

    int EndDoc() override
    {
        if (!m_pWriter || m_bInPage)
            return -1;
        const BOOL bDone = m_pWriter->End() && m_pSink->Finish();
        m_strReceipt = bDone ? m_pSink->Receipt() : std::string();
        if (!bDone)
            m_pSink->Abort();
        m_pWriter.reset();
        m_pSink.reset();
        return bDone ? 1 : -1;
    }

    int AbortDoc() override
    {
        if (!m_pWriter)
            return -1;
        m_pSink->Abort();
        m_pWriter.reset();
        m_pSink.reset();
        m_bInPage = FALSE;
        m_text.glyphs.clear();
        m_bRect = false;
        return 1;
    }

    // What is gathered goes out: a filled area (an opaque background, an
    // underline) under the text drawn with it.
    void Flush() override
    {
        FlushRect();
        FlushText();
    }

    std::string Receipt() const override { return m_strReceipt; }

    // Characters come one call at a time; those that continue a line in one
    // face become one text object, and adjacent underlines one stroke.
    void DrawGlyphs(const GLYPHRUN& run, COLORREF color) override
    {
        if (!m_bInPage || run.nGlyphs == 0)
            return;
        const PendingText& text = m_text;
        // The next column of the run: by far the most common case.
        if (std::abs(run.x - text.nextX) < SAME_POSITION && run.pFace == text.pFace && run.baseline == text.baseline &&
            color == text.color && run.emSize == text.emSize && run.hScale == text.hScale && !text.glyphs.empty()) {
            Append(run);
            return;
        }
        const bool bSameLine = !text.glyphs.empty() && run.pFace == text.pFace && run.emSize == text.emSize &&
                               run.hScale == text.hScale && color == text.color &&
                               std::abs(run.baseline - text.baseline) < SAME_POSITION;
        // Blank columns are never drawn: a word further on the same line
        // joins the run across them as blanks.
        const double gap = bSameLine ? (run.x - (text.x + text.advance * text.glyphs.size())) / text.advance : -1;
        const double columns = std::round(gap);
        const bool bContinues = bSameLine && columns >= 0 && columns <= MAX_BLANK_COLUMNS &&
                                std::abs(gap - columns) * text.advance < SAME_POSITION;
        if (bContinues && columns > 0) {
            const WORD nBlank = static_cast<WORD>(run.pFace->BlankGlyph());
            m_text.glyphs.insert(m_text.glyphs.end(), static_cast<size_t>(columns), PDFGLYPH{nBlank, U' '});
            m_text.nextX += columns * m_text.advance;
        }
        if (!bContinues) {
            FlushText();
            m_text.pFace = run.pFace;
            m_text.emSize = run.emSize;
            m_text.hScale = run.hScale;
            m_text.x = run.x;
            m_text.baseline = run.baseline;
            m_text.advance = run.advance;
            m_text.color = color;
            m_text.nextX = run.x;
        }
        Append(run);
    }

    void FillRect(const DRECT& rect, COLORREF color) override
    {
        if (!m_bInPage)
            return;
        const bool bContinues = m_bRect && color == m_rectColor && std::abs(rect.y - m_rect.y) < SAME_POSITION &&
                                std::abs(rect.cy - m_rect.cy) < SAME_POSITION &&
                                std::abs(rect.x - (m_rect.x + m_rect.cx)) < SAME_POSITION;
        if (bContinues) {
            m_rect.cx += rect.cx;
            return;
        }
        FlushRect();
        m_rect = rect;
        m_rectColor = color;
        m_bRect = true;
    }

    void DrawDib(const DRECT& target, const DIBSOURCE& source) override
    {
        if (!m_bInPage)
            return;
        Flush();
        const int nImage = ImageId(source);
        if (nImage < 0)
            return;
        double x = X(target.x), y = Y(target.y);
        double cx = target.cx * POINTS_PER_UNIT, cy = target.cy * POINTS_PER_UNIT;
        // A mirrored destination draws the picture from its far side.
        if (source.bMirrorX) {
            x += cx;
            cx = -cx;
        }
        if (source.bMirrorY) {
            y += cy;
            cy = -cy;
        }
        m_pWriter->DrawImage(nImage, x, y, cx, cy);
    }

private:
    struct PendingText {
        const CFontFace* pFace = nullptr;
        double emSize = 0, hScale = 1, x = 0, baseline = 0, advance = 0;
        double nextX = 0; // where the next column of the run starts
        COLORREF color = 0;
        std::vector<PDFGLYPH> glyphs;
    };

    void Append(const GLYPHRUN& run)
    {
        const size_t nAt = m_text.glyphs.size();
        m_text.glyphs.resize(nAt + run.nGlyphs);
        PDFGLYPH* pTo = m_text.glyphs.data() + nAt;
        for (size_t i = 0; i < run.nGlyphs; ++i)
            pTo[i] = {static_cast<WORD>(run.pGlyphs[i].nGlyph), run.pGlyphs[i].ch};
        m_text.nextX += run.advance * run.nGlyphs;
    }

    void FlushText()
    {
        if (m_text.glyphs.empty())
            return;
        const int nFont = FontId(*m_text.pFace);
        if (nFont >= 0)
            m_pWriter->ShowGlyphs(nFont, m_text.emSize * POINTS_PER_UNIT, m_text.hScale * 100.0, X(m_text.x),
                                  Y(m_text.baseline), m_text.glyphs.data(), m_text.glyphs.size(), m_text.color);
        else if (m_strLost.empty() && !m_pWriter->Failed())
            m_strLost = "The font " + m_text.pFace->Family() + " (" + m_text.pFace->File() +
                        ") cannot be put into the PDF: " +
                        (m_text.pFace->Embeddable() ? "its file cannot be read."
                                                    : "it has no TrueType or CFF outlines, and no monospaced "
                                                      "font of this machine has.");
        m_text.glyphs.clear();
    }

    void FlushRect()
    {
        if (!m_bRect)
            return;
        m_pWriter->FillRect(X(m_rect.x), Y(m_rect.y), m_rect.cx * POINTS_PER_UNIT, m_rect.cy * POINTS_PER_UNIT,
                            m_rectColor);
        m_bRect = false;
    }

    // The sheet and its printable part for the device mode as it is now.
    void Layout()
    {
        DSIZE sheet = SheetOf(m_dm);
        SHEETMARGINS margins = AfxGetPrinterStore().Margins(m_strPrinter, static_cast<int>(sheet.cx),
                                                            static_cast<int>(sheet.cy));
        if (m_dm.dmOrientation == DMORIENT_LANDSCAPE) {
            std::swap(sheet.cx, sheet.cy);
            // IPP's landscape, as every route turns it: the report's top runs
            // along the sheet's left edge, its left along the sheet's bottom.
            margins = {margins.bottom, margins.left, margins.top, margins.right};
        }
        m_physical = {sheet.cx * UNITS_PER_HMM, sheet.cy * UNITS_PER_HMM};
        m_offset = {margins.left * UNITS_PER_HMM, margins.top * UNITS_PER_HMM};
        m_printable = {std::max(1.0, (sheet.cx - margins.left - margins.right) * UNITS_PER_HMM),
                       std::max(1.0, (sheet.cy - margins.top - margins.bottom) * UNITS_PER_HMM)};
    }

    // Device units from the printable area's corner, to points on the page.
    double X(double x) const { return (m_offset.x + x) * POINTS_PER_UNIT; }
    double Y(double y) const { return (m_offset.y + y) * POINTS_PER_UNIT; }

    int FontId(const CFontFace& face)
    {
        for (const auto& [pFace, nFont] : m_fonts)
            if (pFace == &face)
                return nFont;
        const int nFont = m_pWriter->AddFont(face.File(), face.Index());
        m_fonts.emplace_back(&face, nFont);
        return nFont;
    }

    // The job's bitmaps are embedded once: the same bytes drawn again are
    // drawn by reference. The image bytes are known again by their owner's
    // id, or else by their length and fingerprint; they are never kept: a
    // form is held once, by its owner.
    int ImageId(const DIBSOURCE& source)
    {
        const auto* pInfo = reinterpret_cast<const BYTE*>(source.pInfo);
        const auto* pBits = static_cast<const BYTE*>(source.pBits);
        auto samePart = [&](const EMBEDDED& image) {
            return image.xSrc == source.xSrc && image.ySrc == source.ySrc && image.cxSrc == source.cxSrc &&
                   image.cySrc == source.cySrc;
        };
        if (source.nBitsId != 0)
            for (const EMBEDDED& image : m_images)
                if (image.nBitsId == source.nBitsId && samePart(image))
                    return image.nImage;
        const std::uint64_t nBitsPrint = AfxFingerprint(pBits, source.cbBits);
        for (const EMBEDDED& image : m_images)
            if (image.info.size() == source.cbInfo && image.cbBits == source.cbBits &&
                image.nBitsPrint == nBitsPrint && samePart(image) &&
                std::equal(image.info.begin(), image.info.end(), pInfo))
                return image.nImage;
        int nImage = -1;
        CDibRows rows;
        if (rows.Open(pInfo, source.cbInfo, pBits, source.cbBits))
            nImage = AddPart(rows, source);
        else if (m_strLost.empty() && !m_pWriter->Failed())
            m_strLost = "The form cannot be put into the PDF: its picture cannot be decoded (not enough memory, or "
                        "not a picture the decoder reads).";
        m_images.push_back({std::vector<BYTE>(pInfo, pInfo + source.cbInfo), source.cbBits, nBitsPrint,
                            source.nBitsId, source.xSrc, source.ySrc, source.cxSrc, source.cySrc, nImage});
        return nImage;
    }

    // The part of a picture to draw (rows counted from the bottom), as a PDF
    // image decoded row by row as it is compressed.
    int AddPart(const CDibRows& rows, const DIBSOURCE& source)
    {
        const int nWidth = rows.Width();
        const int nHeight = rows.Height();
        const int x0 = std::clamp(source.xSrc, 0, nWidth);
        const int x1 = std::clamp(source.xSrc + source.cxSrc, x0, nWidth);
        const int y1 = std::clamp(nHeight - source.ySrc, 0, nHeight); // rows from the top
        const int y0 = std::clamp(nHeight - source.ySrc - source.cySrc, 0, y1);
        if (x1 <= x0 || y1 <= y0)
            return -1;
        PDFIMAGE image;
        image.nWidth = x1 - x0;
        image.nHeight = y1 - y0;
        std::vector<BYTE> whole; // one row of the picture, for a part of its width
        if (x0 == 0 && x1 == nWidth) {
            image.nBitsPerComponent = rows.IsIndexed() ? rows.BitsPerIndex() : 8;
            image.readRow = [&rows, y0](int y, BYTE* pOut) { rows.ReadRow(y0 + y, pOut); };
        } else {
            // A part of the width: its pixels one byte (or three) each.
            image.nBitsPerComponent = 8;
            whole.resize(rows.Stride());
            image.readRow = [&rows, &whole, x0, x1, y0](int y, BYTE* pOut) {
                rows.ReadRow(y0 + y, whole.data());
                const BYTE* row = whole.data();
                const int nBits = rows.BitsPerIndex();
                for (int x = x0; x < x1; ++x) {
                    if (rows.IsIndexed()) {
                        const int bit = x * nBits;
                        const int shift = 8 - nBits - bit % 8;
                        *pOut++ = static_cast<BYTE>((row[bit / 8] >> shift) & ((1 << nBits) - 1));
                    } else {
                        pOut = std::copy_n(row + 3 * x, 3, pOut);
                    }
                }
            };
        }
        if (rows.IsIndexed()) {
            image.space = PDFIMAGE::indexed;
            for (const RGBQUAD& q : rows.Palette()) {
                image.palette.push_back(q.rgbRed);
                image.palette.push_back(q.rgbGreen);
                image.palette.push_back(q.rgbBlue);
            }
        } else {
            image.space = PDFIMAGE::rgb;
        }
        return m_pWriter->AddImage(image);
    }

    struct EMBEDDED {
        std::vector<BYTE> info;
        size_t cbBits;
        std::uint64_t nBitsPrint;
        ULONGLONG nBitsId;
        int xSrc, ySrc, cxSrc, cySrc;
        int nImage;
    };

    std::string m_strPrinter;
    DEVMODEA m_dm{};
    DSIZE m_physical, m_printable;
    DPOINT m_offset;
    int m_nPagesWritten = 0;
    std::unique_ptr<CJobSink> m_pSink;
    std::unique_ptr<CPdfWriter> m_pWriter;
    BOOL m_bInPage = FALSE;
    std::string m_strReceipt;
    // Why text or a form of the page could not be written; empty while all could.
    std::string m_strLost;
    std::vector<std::pair<const CFontFace*, int>> m_fonts;
    std::vector<EMBEDDED> m_images;
    PendingText m_text;
    DRECT m_rect;
    COLORREF m_rectColor = 0;
    bool m_bRect = false;
};

std::unique_ptr<DeviceContext> MakePdfDevice(const std::string& strPrinter, const DEVMODEA* pdm)
{
    // Only a printer the spooler knows gets a context.
    HANDLE hPrinter = nullptr;
    if (!OpenPrinterA(strPrinter.c_str(), &hPrinter, nullptr))
        return nullptr;
    ClosePrinter(hPrinter);
    return std::make_unique<PdfDevice>(strPrinter, pdm);
}

} // namespace

void AfxUsePdfDevices()
{
    AfxSetPrinterDeviceMaker(MakePdfDevice);
}
