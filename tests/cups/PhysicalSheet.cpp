/*
 * Turns one page of a printed document into a grey image in the sheet's own pixel frame, or into a
 * reason why it cannot. The format picks the path: PDF and PostScript go through outside tools
 * that leave a PGM file to be read back, raster pages are decoded and resampled in memory. On each
 * path the region in millimetres becomes a pixel box clipped to the sheet, and the pixels kept are
 * exactly that box. The queries on the finished sheet work in whole-sheet coordinates and subtract
 * the box's origin to find a pixel.
 */
#include "PhysicalSheet.h"

#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <sstream>

#include "CupsServerTest.h"
#include "PdfReadBack.h"
#include "TestSupport.h"

namespace {

// A point is 1/72 inch, so 595.276 points come to 210.00 mm.
constexpr double MM_PER_POINT = 25.4 / 72;

// The one shape of a failure: no sheet and a reason. Successful readings are the reverse, a sheet
// and an empty strError, so a caller can test the optional alone.
SheetReading Failed(std::string strWhy)
{
    return {std::nullopt, std::move(strWhy)};
}

// Two decimals, for the messages only; the comparisons use the unrounded values.
std::string Mm(double dMm)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", dMm);
    return text;
}

// A binary PGM (P5, 8 bits) as pdftoppm and Ghostscript write it, comments
// allowed between the fields; false when it is not one. Its pixels are read
// in one piece: a sheet at 600 dpi is some 35 MB.
bool ReadPgm(const std::string& strPath, int& cx, int& cy, std::vector<unsigned char>& grey)
{
    // Binary mode matters: the pixels are raw bytes and must not pass through newline translation.
    std::ifstream in(strPath, std::ios::binary);
    std::string magic;
    if (!(in >> magic) || magic != "P5")
        return false;
    // Width, height and largest value, in the order of the PGM header.
    long fields[3] = {};
    for (long& field : fields) {
        // Blanks are skipped before each look at the next character, so several comment lines in a
        // row are passed over before the number is read.
        while (in >> std::ws && in.peek() == '#')
            in.ignore(1 << 20, '\n');
        if (!(in >> field))
            return false;
    }
    // Exactly one byte is dropped here. Skipping all white space would also swallow first pixels
    // whose grey happens to be 10 or 32.
    in.get(); // the one blank after the largest value
    // A largest value of 255 means one byte a pixel, which the size computed below relies on. The
    // limit of 65536 a side is tested before anything is allocated.
    if (fields[0] <= 0 || fields[1] <= 0 || fields[2] != 255 || fields[0] > 1 << 16 || fields[1] > 1 << 16)
        return false;
    cx = static_cast<int>(fields[0]);
    cy = static_cast<int>(fields[1]);
    grey.resize(static_cast<std::size_t>(cx) * cy);
    // A file shorter than its header promises makes the read fail and the result false. By then
    // cx, cy and grey are already set, so they mean something only when the result is true.
    return static_cast<bool>(in.read(reinterpret_cast<char*>(grey.data()), static_cast<std::streamsize>(grey.size())));
}

// Rounds to the nearest pixel edge: 50 mm at 600 dpi is 1181.10, so 1181.
int PixelsAt(double dMm, double dDpi)
{
    return static_cast<int>(std::lround(dMm * dDpi / 25.4));
}

// The pixels a rectangle in millimetres covers.
SheetBox BoxAt(const SheetRectMm& rect, double dDpi)
{
    // Both edges are rounded and the size is their difference, so rectangles that touch in
    // millimetres also touch in pixels. At 600 dpi, x 20 with width 50 runs from 472 to 1654,
    // which is 1182 pixels, although 50 mm alone rounds to 1181.
    const int left = PixelsAt(rect.x, dDpi), top = PixelsAt(rect.y, dDpi);
    return {left, top, PixelsAt(rect.x + rect.cx, dDpi) - left, PixelsAt(rect.y + rect.cy, dDpi) - top};
}

// The region asked for in pixels of a sheet of cx x cy, clipped to it; the
// whole sheet when none was asked for.
SheetBox RegionPixels(const std::optional<SheetRectMm>& region, double dDpi, int cx, int cy)
{
    if (!region)
        return {0, 0, cx, cy};
    const SheetBox box = BoxAt(*region, dDpi);
    // The far edges are clamped to no less than the near ones, so a size is never negative. On a
    // sheet 1000 wide, a box from -50 to 100 becomes 0 to 100, and one from 1200 to 1300 becomes
    // width 0 at 1000, which the callers refuse through Empty().
    const int left = std::clamp(box.x, 0, cx), top = std::clamp(box.y, 0, cy);
    return {left, top, std::clamp(box.Right(), left, cx) - left, std::clamp(box.Bottom(), top, cy) - top};
}

// Keeps the region of a sheet drawn whole.
void Crop(PhysicalSheet& sheet, const SheetBox& region)
{
    // The region must already be clipped to the sheet, and grey must hold the whole sheet from its
    // corner, since region.x and region.y index it directly.
    std::vector<unsigned char> kept(static_cast<std::size_t>(region.cx) * region.cy);
    for (int y = 0; y < region.cy; ++y)
        std::copy_n(sheet.grey.begin() + static_cast<std::ptrdiff_t>(region.y + y) * sheet.drawn.cx + region.x,
                    region.cx, kept.begin() + static_cast<std::ptrdiff_t>(y) * region.cx);
    sheet.grey = std::move(kept);
    // Set last: until here drawn.cx is the row length of the uncropped image, which the copy above
    // needs.
    sheet.drawn = region;
}

// "%g" gives the tools a plain number without trailing zeros: 600 becomes "600" and 72.5 stays
// "72.5".
std::string DpiText(double dDpi)
{
    char dpi[32];
    std::snprintf(dpi, sizeof dpi, "%g", dDpi);
    return dpi;
}

// Size in points, handed from PdfPageShape to DrawPdfPage so that pdfinfo runs once for a page.
struct PdfPageSize {
    double cxPt = 0, cyPt = 0; // as drawn, after /Rotate
};

// The page's size after /Rotate, as pdfinfo reports it.
std::optional<PdfPageSize> PdfPageShape(const std::string& strPdf, int nPage)
{
    // With a page range pdfinfo labels its lines by page, the number padded to four places, as in
    // "Page    1 size:". The prefix is built the same way, so it must match to the blank.
    const std::string page = std::to_string(nPage);
    const ToolResult info = RunTool({"pdfinfo", "-f", page, "-l", page, strPdf});
    char label[32];
    std::snprintf(label, sizeof label, "Page %4d", nPage);
    const std::string prefix = label;
    double cx = 0, cy = 0;
    int rotate = 0;
    bool bSize = false, bRotate = false;
    std::istringstream lines(info.strOutput);
    for (std::string line; std::getline(lines, line);) {
        // The offsets 6 and 5 are the lengths of " size:" and " rot:", so each scan starts right
        // behind its label.
        if (line.rfind(prefix + " size:", 0) == 0)
            bSize = std::sscanf(line.c_str() + prefix.size() + 6, "%lf x %lf", &cx, &cy) == 2;
        else if (line.rfind(prefix + " rot:", 0) == 0)
            bRotate = std::sscanf(line.c_str() + prefix.size() + 5, "%d", &rotate) == 1;
    }
    if (info.nStatus != 0 || !bSize || !bRotate || cx <= 0 || cy <= 0)
        return std::nullopt;
    // Brings any multiple of 90, negative ones too, to 0..3 quarter turns: -90 becomes 270 and
    // then 3, 450 becomes 90 and then 1. An odd count exchanges width and height.
    const int quarter = (rotate % 360 + 360) % 360 / 90;
    if (quarter % 2 == 1)
        std::swap(cx, cy);
    return PdfPageSize{cx, cy};
}

// Expects the size from PdfPageShape for the same page. The clipped box goes to pdftoppm as its
// crop, so only that part is drawn and ReadPgm fills grey with just the box's rows.
SheetReading DrawPdfPage(const std::string& strPdf, int nPage, const PdfPageSize& size, double dDpi,
                         const std::optional<SheetRectMm>& region)
{
    PhysicalSheet sheet;
    sheet.strRead = "application/pdf";
    sheet.dDpi = dDpi;
    sheet.cxMm = size.cxPt * MM_PER_POINT;
    sheet.cyMm = size.cyPt * MM_PER_POINT;
    // pdftoppm's own size of the page in pixels.
    sheet.cxSheet = static_cast<int>(std::ceil(size.cxPt * dDpi / 72));
    // Rounded up, not to the nearest: 841.89 points at 100 dpi are 1169.29 pixels, so 1170.
    sheet.cySheet = static_cast<int>(std::ceil(size.cyPt * dDpi / 72));
    // The box is settled before the tool runs, so a region off the sheet fails without drawing
    // anything.
    const SheetBox box = RegionPixels(region, dDpi, sheet.cxSheet, sheet.cySheet);
    if (box.Empty())
        return Failed("the region asked for is off the sheet");
    const TempDir out;
    const std::string page = std::to_string(nPage);
    // With -singlefile pdftoppm adds no page number to the name, which is why the result is looked
    // for as page.pgm.
    const ToolResult drawn =
        RunTool({"pdftoppm", "-r", DpiText(dDpi), "-gray", "-f", page, "-l", page, "-singlefile", "-x", std::to_string(box.x),
                 "-y", std::to_string(box.y), "-W", std::to_string(box.cx), "-H", std::to_string(box.cy), strPdf,
                 out.Path() + "/page"});
    int cx = 0, cy = 0;
    if (drawn.nStatus != 0 || !ReadPgm(out.Path() + "/page.pgm", cx, cy, sheet.grey))
        return Failed("pdftoppm could not draw page " + page + " of " + strPdf + ": " + drawn.strOutput);
    // The image must have the box's exact size, because At and DarkBox use drawn.cx as the row
    // length of grey.
    if (cx != box.cx || cy != box.cy)
        return Failed("pdftoppm drew " + std::to_string(cx) + " x " + std::to_string(cy) + " pixels of " + strPdf +
                      ", not the " + std::to_string(box.cx) + " x " + std::to_string(box.cy) + " asked for");
    sheet.drawn = box;
    return {std::move(sheet), {}};
}

// "21000x29700" (hundredths of a millimetre) in millimetres.
std::optional<std::pair<double, double>> PaperMm(const std::string& strSize)
{
    // "21000x29700" gives 210 and 297. Fewer than two numbers, or a side of zero or less, gives
    // nothing.
    long cx = 0, cy = 0;
    if (std::sscanf(strSize.c_str(), "%ldx%ld", &cx, &cy) != 2 || cx <= 0 || cy <= 0)
        return std::nullopt;
    return std::make_pair(cx / 100.0, cy / 100.0);
}

// Compares the page with the job's paper before drawing, and hands over to DrawPdfPage only when
// shape and size agree.
SheetReading ReadPdfSheet(const ReceivedJob& job, int nPage, double dDpi, const std::optional<SheetRectMm>& region)
{
    const auto size = PdfPageShape(job.strDocument, nPage);
    if (!size)
        return Failed("pdfinfo cannot read page " + std::to_string(nPage) + " of " + job.strDocument);
    const auto paper = PaperMm(job.PaperSize());
    if (!paper)
        return Failed("the job names no paper and the printer no default: " + job.strDocument);
    const double cxPage = size->cxPt * MM_PER_POINT, cyPage = size->cyPt * MM_PER_POINT;
    const std::string page = "page " + std::to_string(nPage) + " of " + job.strDocument + " (" + Mm(cxPage) + " x " +
                             Mm(cyPage) + " mm after /Rotate)";
    const std::string sheet = Mm(paper->first) + " x " + Mm(paper->second) + " mm";
    // Tested before the size, so that a turned page gets this reason. A4 landscape, 297 x 210 on
    // 210 x 297, would fail the size test as well, with a less telling message. A square counts as
    // not wider than high.
    if ((cxPage > cyPage) != (paper->first > paper->second))
        return Failed(page + " is turned against its paper of " + sheet +
                      ": the printer would turn it by its own choice, so where it lands is not known");
    // Half a millimetre: the rounding of a size named in points or inches.
    if (std::abs(cxPage - paper->first) > 0.5 || std::abs(cyPage - paper->second) > 0.5)
        return Failed(page + " is not the size of its paper of " + sheet +
                      ": the printer would scale or place it by its own choice");
    // A page of 595 x 842 points gets here for A4: it is 209.90 x 297.04 mm, within the tolerance
    // on both sides.
    return DrawPdfPage(job.strDocument, nPage, *size, dDpi, region);
}

// Lets unique_ptr end the raster stream on every return. It does not close the file descriptor,
// which is left to FdCloser.
struct RasterCloser {
    void operator()(cups_raster_t* raster) const { cupsRasterClose(raster); }
};

// Owns one descriptor; a negative one, from a failed open, is left alone. It must not be copied,
// as each copy would close the same descriptor.
struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            close(fd);
    }
};

// One row of a raster in grey, 0 black .. 255 white, whatever its polarity:
// the additive spaces (W, SW) are light at their largest value, the others
// (K, as PWG's black_1) dark.
void GreyRow(const cups_page_header2_t& header, const std::vector<unsigned char>& row, unsigned char* pGrey)
{
    // The caller has already limited the colour space to W, SW and K, so whatever is not additive
    // here is K.
    const bool bAdditive = header.cupsColorSpace == CUPS_CSPACE_W || header.cupsColorSpace == CUPS_CSPACE_SW;
    const unsigned bits = header.cupsBitsPerPixel;
    for (unsigned x = 0; x < header.cupsWidth; ++x) {
        unsigned value = 0;
        // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted down by
        // 5. A set bit becomes 255, so one inversion below serves both depths: a set bit in K ends
        // as 0, black.
        if (bits == 1)
            value = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
        else
            value = row[x];
        pGrey[x] = static_cast<unsigned char>(bAdditive ? value : 255 - value);
    }
}

// Walks the stream to the wanted page, checks its header, decodes the page whole to grey at its
// own resolution, and picks from that the pixels of the region at dDpi.
SheetReading ReadRasterSheet(const ReceivedJob& job, int nPage, double dDpi, const std::optional<SheetRectMm>& region)
{
    // Declared before the raster so that it is destroyed after it: the stream is closed first, its
    // descriptor second.
    const FdCloser file{open(job.strDocument.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return Failed("cannot open " + job.strDocument);
    const std::unique_ptr<cups_raster_t, RasterCloser> raster(cupsRasterOpen(file.fd, CUPS_RASTER_READ));
    if (!raster)
        return Failed("libcups cannot read " + job.strDocument + " as a raster");
    cups_page_header2_t header{};
    std::vector<unsigned char> row;
    // The stream is read in sequence, so the rows of earlier pages have to be consumed to reach
    // the next header. The row buffer is resized for each page, whose line length may differ. If
    // the header of page 3 cannot be read, the message reports 2 pages.
    for (int page = 1;; ++page) {
        if (!cupsRasterReadHeader2(raster.get(), &header))
            return Failed(job.strDocument + " holds " + std::to_string(page - 1) + " pages, not " +
                          std::to_string(nPage));
        row.resize(header.cupsBytesPerLine);
        if (page == nPage)
            break;
        for (unsigned y = 0; y < header.cupsHeight; ++y)
            if (cupsRasterReadPixels(raster.get(), row.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine)
                return Failed(job.strDocument + " ends inside page " + std::to_string(page));
    }
    // One colour at 1 or 8 bits is what GreyRow can decode: it takes any depth other than 1 as one
    // byte a pixel.
    const bool bGrey = header.cupsNumColors == 1 && header.cupsColorOrder == CUPS_ORDER_CHUNKED &&
                       (header.cupsBitsPerPixel == 1 || header.cupsBitsPerPixel == 8) &&
                       (header.cupsColorSpace == CUPS_CSPACE_W || header.cupsColorSpace == CUPS_CSPACE_SW ||
                        header.cupsColorSpace == CUPS_CSPACE_K);
    if (!bGrey)
        return Failed(job.strDocument + ": a raster of colour space " + std::to_string(header.cupsColorSpace) + ", " +
                      std::to_string(header.cupsBitsPerPixel) + " bits a pixel: not one of the grey types read here");
    // A side of 65536 pixels is over 2.7 m at 600 dpi: no sheet.
    const unsigned res = header.HWResolution[0];
    // One resolution serves both axes below, so the two must be equal. The width limit comes
    // before the line length test and keeps its product small. That last test ensures GreyRow
    // stays inside the row: 10 pixels of 1 bit need at least 2 bytes.
    if (res == 0 || header.HWResolution[1] != res || header.cupsWidth == 0 || header.cupsHeight == 0 ||
        header.cupsWidth > 65536 || header.cupsHeight > 65536 ||
        header.cupsBytesPerLine < (header.cupsWidth * header.cupsBitsPerPixel + 7) / 8)
        return Failed(job.strDocument + ": a page header that describes no sheet");
    if (header.cupsWidth > header.cupsHeight)
        return Failed("page " + std::to_string(nPage) + " of " + job.strDocument +
                      " is wider than high: the printer would turn it by its own choice, so where it lands is not known");

    // The page at its own resolution, then sampled at the one asked for.
    std::vector<unsigned char> page(static_cast<std::size_t>(header.cupsWidth) * header.cupsHeight);
    // Every row is decoded even when a region is given; the region only limits what is sampled
    // afterwards.
    for (unsigned y = 0; y < header.cupsHeight; ++y) {
        if (cupsRasterReadPixels(raster.get(), row.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine)
            return Failed(job.strDocument + " ends inside page " + std::to_string(nPage));
        GreyRow(header, row, page.data() + static_cast<std::size_t>(y) * header.cupsWidth);
    }
    PhysicalSheet sheet;
    const char* const pszSpace = header.cupsColorSpace == CUPS_CSPACE_K    ? "K"
                                 : header.cupsColorSpace == CUPS_CSPACE_SW ? "SW"
                                                                           : "W";
    sheet.strRead = job.strFormat + ", " + pszSpace + (header.cupsBitsPerPixel == 1 ? " 1 bit" : " 8 bits");
    sheet.dDpi = dDpi;
    // The sheet's size follows from its pixels: 4960 at 600 dpi are 209.97 mm.
    sheet.cxMm = header.cupsWidth * 25.4 / res;
    sheet.cyMm = header.cupsHeight * 25.4 / res;
    // The same width read at 100 dpi is 826.67 pixels, rounded to 827.
    sheet.cxSheet = static_cast<int>(std::lround(header.cupsWidth * dDpi / res));
    sheet.cySheet = static_cast<int>(std::lround(header.cupsHeight * dDpi / res));
    sheet.drawn = RegionPixels(region, dDpi, sheet.cxSheet, sheet.cySheet);
    if (sheet.drawn.Empty())
        return Failed("the region asked for is off the sheet");
    sheet.grey.resize(static_cast<std::size_t>(sheet.drawn.cx) * sheet.drawn.cy);
    for (int y = 0; y < sheet.drawn.cy; ++y) {
        // Takes the source row under the centre of the output row: at 600 dpi read at 100, row 0
        // comes from row 3. The limit is needed when the sheet's height was rounded up from a
        // half: 4959 rows give 827, and the centre of the last one falls on 4959, one past the
        // end.
        const auto sy = std::min<unsigned>(header.cupsHeight - 1, static_cast<unsigned>((sheet.drawn.y + y + 0.5) * res / dDpi));
        for (int x = 0; x < sheet.drawn.cx; ++x) {
            const auto sx = std::min<unsigned>(header.cupsWidth - 1, static_cast<unsigned>((sheet.drawn.x + x + 0.5) * res / dDpi));
            sheet.grey[static_cast<std::size_t>(y) * sheet.drawn.cx + x] =
                page[static_cast<std::size_t>(sy) * header.cupsWidth + sx];
        }
    }
    return {std::move(sheet), {}};
}

// Ghostscript's pages of a PostScript document at dDpi, into the folder
// (page1.pgm, page2.pgm ...), from nFirst to nLast (0: to the end). The
// copies a document asks for itself (NumCopies) come out as pages of their
// own, as from the printer.
ToolResult DrawPostScript(const std::string& strPs, double dDpi, int nFirst, int nLast, const std::string& strFolder)
{
    // -dBATCH and -dNOPAUSE make Ghostscript run through and exit without waiting for a key
    // between pages.
    std::vector<std::string> args = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw",
                                     "-r" + DpiText(dDpi), "-dFirstPage=" + std::to_string(nFirst)};
    // Without -dLastPage it goes on to the last page, which is what ReceivedPages needs for its
    // count.
    if (nLast > 0)
        args.push_back("-dLastPage=" + std::to_string(nLast));
    args.insert(args.end(), {"-sOutputFile=" + strFolder + "/page%d.pgm", strPs});
    return RunTool(args);
}

// Ghostscript draws the whole page and Crop cuts it afterwards, so a region makes the result
// smaller but not the drawing.
SheetReading ReadPostScriptSheet(const ReceivedJob& job, int nPage, double dDpi,
                                 const std::optional<SheetRectMm>& region)
{
    const TempDir out;
    const ToolResult drawn = DrawPostScript(job.strDocument, dDpi, nPage, nPage, out.Path());
    PhysicalSheet sheet;
    sheet.strRead = "application/postscript";
    sheet.dDpi = dDpi;
    int cx = 0, cy = 0;
    // The output files are numbered from 1 whatever the first page drawn, so page nPage is in
    // page1.pgm. If no such file was written, ReadPgm fails and the reading with it, even at
    // status 0.
    if (drawn.nStatus != 0 || !ReadPgm(out.Path() + "/page1.pgm", cx, cy, sheet.grey))
        return Failed("Ghostscript could not draw page " + std::to_string(nPage) + " of " + job.strDocument + ": " +
                      drawn.strOutput);
    if (cx > cy)
        return Failed("page " + std::to_string(nPage) + " of " + job.strDocument +
                      " is wider than high: the printer would turn it by its own choice, so where it lands is not known");
    sheet.cxSheet = cx;
    sheet.cySheet = cy;
    // Here the size in millimetres comes from the drawn pixels. Mm() divides by the sheet's dDpi,
    // so that has to be set before.
    sheet.cxMm = sheet.Mm(cx);
    sheet.cyMm = sheet.Mm(cy);
    // Describes grey as it is now, the whole sheet, which Crop relies on.
    sheet.drawn = {0, 0, cx, cy};
    const SheetBox box = RegionPixels(region, dDpi, cx, cy);
    if (box.Empty())
        return Failed("the region asked for is off the sheet");
    Crop(sheet, box);
    return {std::move(sheet), {}};
}

} // namespace

unsigned char PhysicalSheet::At(int x, int y) const
{
    // Pixels on the sheet but outside the drawn region also read as 255, so white here does not
    // prove that the sheet is blank there.
    if (x < drawn.x || y < drawn.y || x >= drawn.Right() || y >= drawn.Bottom())
        return 255;
    return grey[static_cast<std::size_t>(y - drawn.y) * drawn.cx + (x - drawn.x)];
}

// Takes and returns sheet coordinates, not offsets into the drawn part. The comparison is strict:
// at a threshold of 128 a grey of 127 is dark and 128 is not.
SheetBox PhysicalSheet::DarkBox(const SheetBox& region, int nThreshold) const
{
    const int left = std::max(region.x, drawn.x), top = std::max(region.y, drawn.y);
    const int right = std::min(region.Right(), drawn.Right()), bottom = std::min(region.Bottom(), drawn.Bottom());
    int minX = right, minY = bottom, maxX = left - 1, maxY = top - 1;
    for (int y = top; y < bottom; ++y) {
        const unsigned char* pRow = grey.data() + static_cast<std::size_t>(y - drawn.y) * drawn.cx;
        for (int x = left; x < right; ++x)
            if (pRow[x - drawn.x] < nThreshold) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                // Rows are visited from the top down, so the latest dark row is the lowest and
                // needs no comparison.
                minY = std::min(minY, y), maxY = y;
            }
    }
    if (maxY < minY)
        return {};
    // The largest x and y are themselves dark pixels, hence the 1 added: dark columns 10 to 12
    // give a width of 3.
    return {minX, minY, maxX + 1 - minX, maxY + 1 - minY};
}

// The same rounding as the region goes through, so a place in millimetres finds the same pixel in
// both.
int PhysicalSheet::Pixels(double dMm) const
{
    return PixelsAt(dMm, dDpi);
}

SheetBox PhysicalSheet::Box(const SheetRectMm& rect) const
{
    return BoxAt(rect, dDpi);
}

PhysicalSheet PhysicalSheet::TurnedClockwise() const
{
    // The sheet's bottom-left corner becomes the top-left: (x, y) goes to
    // (height - 1 - y, x).
    PhysicalSheet turned;
    turned.strRead = strRead;
    turned.dDpi = dDpi;
    turned.cxSheet = cySheet;
    turned.cySheet = cxSheet;
    turned.cxMm = cyMm;
    turned.cyMm = cxMm;
    // The drawn part turns with the sheet. On a sheet of 100 x 200, a part at (10, 20) of 30 x 40
    // ends at row 60 and lands at (140, 10) with 40 x 30.
    turned.drawn = {cySheet - drawn.Bottom(), drawn.x, drawn.cy, drawn.cx};
    turned.grey.resize(grey.size());
    // Each source column becomes a row of drawn.cy pixels, filled from its bottom pixel to its top
    // one. Indices are relative to the drawn part on both sides.
    for (int y = 0; y < drawn.cy; ++y)
        for (int x = 0; x < drawn.cx; ++x)
            turned.grey[static_cast<std::size_t>(x) * drawn.cy + (drawn.cy - 1 - y)] =
                grey[static_cast<std::size_t>(y) * drawn.cx + x];
    return turned;
}

SheetReading ReadPhysicalSheet(const ReceivedJob& job, int nPage, double dDpi, const std::optional<SheetRectMm>& region)
{
    // Refused here for all the readers: they count pages from 1 and divide by the resolution.
    if (nPage < 1 || dDpi <= 0)
        return Failed("no such page or resolution");
    // The format must match to the letter; anything else, even with parameters behind it, ends in
    // the failure at the bottom.
    if (job.strFormat == "application/pdf")
        return ReadPdfSheet(job, nPage, dDpi, region);
    if (job.strFormat == "image/pwg-raster" || job.strFormat == "image/urf")
        return ReadRasterSheet(job, nPage, dDpi, region);
    if (job.strFormat == "application/postscript")
        return ReadPostScriptSheet(job, nPage, dDpi, region);
    return Failed("a document of format \"" + job.strFormat + "\" is not read here: " + job.strDocument);
}

// Takes the steps of ReadPdfSheet without the paper tests, so a page of 297 x 210 mm comes back
// wider than high instead of failing.
SheetReading ReadPdfPage(const std::string& strPdf, int nPage, double dDpi, const std::optional<SheetRectMm>& region)
{
    const auto size = PdfPageShape(strPdf, nPage);
    if (!size)
        return Failed("pdfinfo cannot read page " + std::to_string(nPage) + " of " + strPdf);
    return DrawPdfPage(strPdf, nPage, *size, dDpi, region);
}

// Counts by the format's own means: pdfinfo's report, a walk through the raster, or a run of
// Ghostscript. An unknown format gives -1.
int ReceivedPages(const ReceivedJob& job)
{
    if (job.strFormat == "application/pdf") {
        const ToolResult info = RunTool({"pdfinfo", job.strDocument});
        const std::string pages = ReportField(info.strOutput, "Pages");
        return info.nStatus == 0 && !pages.empty() ? std::atoi(pages.c_str()) : -1;
    }
    if (job.strFormat == "image/pwg-raster" || job.strFormat == "image/urf") {
        const FdCloser file{open(job.strDocument.c_str(), O_RDONLY | O_CLOEXEC)};
        // A file that did not open leaves the pointer null, so both failures end in the same test
        // below.
        const std::unique_ptr<cups_raster_t, RasterCloser> raster(file.fd < 0 ? nullptr
                                                                               : cupsRasterOpen(file.fd, CUPS_RASTER_READ));
        if (!raster)
            return -1;
        int pages = 0;
        cups_page_header2_t header{};
        std::vector<unsigned char> row;
        // A page is counted only after all its rows were read, since the increment follows the
        // body. A short row gives -1 for the whole document, not the count so far.
        for (; cupsRasterReadHeader2(raster.get(), &header); ++pages) {
            row.resize(header.cupsBytesPerLine);
            for (unsigned y = 0; y < header.cupsHeight; ++y)
                if (cupsRasterReadPixels(raster.get(), row.data(), header.cupsBytesPerLine) != header.cupsBytesPerLine)
                    return -1;
        }
        return pages;
    }
    if (job.strFormat == "application/postscript") {
        // Drawn small: only the pages are counted.
        const TempDir out;
        // Page 1 to the end at 4 dpi, where an A4 page is only some 33 x 47 pixels.
        if (DrawPostScript(job.strDocument, 4, 1, 0, out.Path()).nStatus != 0)
            return -1;
        int pages = 0;
        std::error_code ec;
        // One .pgm file was written for each page that came out, so the files are the count; the
        // comparison adds 1 or 0.
        for (const auto& entry : std::filesystem::directory_iterator(out.Path(), ec))
            pages += entry.path().extension() == ".pgm";
        return pages;
    }
    return -1;
}
