// The sheet as it comes out of the printer: what a printer received (one
// page of it) drawn as a grey image in the sheet's own frame, origin at the
// sheet's top-left corner, portrait for portrait paper, at the resolution
// asked for. PDF is drawn by poppler (pdftoppm, which applies /Rotate), PWG
// and Apple raster are decoded by libcups, PostScript is drawn by
// Ghostscript. A page the printer would have to turn by its own choice (a
// landscape page on portrait paper), or one not of its paper's size, is not
// read: the reading fails and says why, for no one can tell where it lands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ReceivedJob.h"

// A rectangle of whole pixels: its top-left corner and its size.
struct SheetBox {
    int x = 0, y = 0, cx = 0, cy = 0;
    bool Empty() const { return cx <= 0 || cy <= 0; }
    int Right() const { return x + cx; }
    int Bottom() const { return y + cy; }
};

// A rectangle in millimetres from the sheet's top-left corner.
struct SheetRectMm {
    double x = 0, y = 0, cx = 0, cy = 0;
};

struct PhysicalSheet {
    // What was read: the format, for a raster with its grey type as libcups
    // gives it ("image/pwg-raster, K 1 bit", "image/urf, SW 8 bits").
    std::string strRead;
    double dDpi = 0;
    int cxSheet = 0, cySheet = 0; // the whole sheet, in pixels
    double cxMm = 0, cyMm = 0; // the whole sheet
    SheetBox drawn; // the part drawn: the whole sheet, or the region asked for
    std::vector<unsigned char> grey; // drawn's rows, top first: 0 black .. 255 white

    // A pixel of the sheet; white outside what was drawn.
    unsigned char At(int x, int y) const;
    // The box of the pixels darker than nThreshold inside region (clipped to
    // what was drawn); empty when there are none.
    SheetBox DarkBox(const SheetBox& region, int nThreshold = 128) const;
    SheetBox DarkBox() const { return DarkBox(drawn); }
    double Mm(double dPixels) const { return dPixels * 25.4 / dDpi; }
    int Pixels(double dMm) const;
    SheetBox Box(const SheetRectMm& rect) const; // the pixels a rectangle in mm covers
    // The sheet turned a quarter clockwise, so that its left edge is on top:
    // a landscape page in its own frame, as IPP's landscape lays it.
    PhysicalSheet TurnedClockwise() const;
};

struct SheetReading {
    std::optional<PhysicalSheet> sheet;
    std::string strError; // why there is no sheet
};

// Page nPage (from 1) of what the printer received, as it comes out of the
// printer, at dDpi; only the region given, when one is (it saves time).
SheetReading ReadPhysicalSheet(const ReceivedJob& job, int nPage, double dDpi,
                               const std::optional<SheetRectMm>& region = std::nullopt);

// A page of a PDF file as drawn, in the page's own frame after /Rotate,
// whatever the paper: a PDF made for no printer ("Lumo PDF"'s) read as it is.
SheetReading ReadPdfPage(const std::string& strPdf, int nPage, double dDpi,
                         const std::optional<SheetRectMm>& region = std::nullopt);

// How many sheets the document the printer received makes by itself: its
// pages, and for PostScript also the copies it asks for itself (NumCopies),
// as the printer makes them; -1 when it cannot be read. The sheets that come
// out are these times the job's copies.
int ReceivedPages(const ReceivedJob& job);

