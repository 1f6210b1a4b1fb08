// Inside the seam: what a device context handle stands for. A context keeps
// the state the graphics calls set (mapping mode, font, colours, palette)
// and hands output to its device in device units.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

#include "DeviceContext.h"

// A logical font made real for one device scale: the Qt font and the
// horizontal and vertical stretch that give exactly the requested cell.
struct RealizedFont {
    QFont font;
    double sx = 1.0;
    double sy = 1.0;
    double ascent = 0.0;  // device units, stretched
    double cell = 0.0;    // cell height, device units
    double advance = 0.0; // column width, device units
    double maxWidth = 0.0; // widest character, device units, stretched
    bool fixedPitch = true;
    QByteArray face;      // the family really obtained, as GetTextFaceA reports it
};

// Realizes a logical font at these device units per logical unit.
const RealizedFont& AfxRealizeFont(const LOGFONTA& lf, double unitsX, double unitsY);

struct DeviceContext {
    virtual ~DeviceContext() = default;

    // The device: resolution, printable area and the sheet around it.
    virtual double DpiX() const = 0;
    virtual double DpiY() const = 0;
    virtual QSizeF PrintableSize() const = 0; // device units
    virtual QSizeF PrintableSizeMm() const { return PrintableSize() * 25.4 / DpiX(); }
    virtual QSizeF PhysicalSize() const { return PrintableSize(); }
    virtual QPointF PhysicalOffset() const { return {}; }
    virtual int Technology() const { return DT_RASPRINTER; }

    // Output, in device units from the top-left of the printable area.
    virtual void DrawText(const QPointF& cellTopLeft, const QString& text, const RealizedFont& font, bool bOpaque) = 0;
    virtual void DrawImage(const QRectF& target, const QImage& image) = 0;
    // Draws whatever output is still gathered.
    virtual void Flush() {}

    // A recording context keeps the calls made on it.
    virtual std::vector<RecordedCall>* Log() { return nullptr; }
    // A context whose output goes nowhere: text and bitmaps are not even prepared.
    virtual bool Discards() const { return false; }

    // Print jobs, on printer contexts only.
    virtual int StartDoc(const DOCINFOA*) { return -1; }
    virtual int StartPage() { return -1; }
    virtual int EndPage() { return -1; }
    virtual int EndDoc() { return -1; }
    virtual int AbortDoc() { return -1; }
    virtual BOOL Reset(const DEVMODEA&) { return FALSE; }

    int nMapMode = MM_TEXT;
    POINT viewportOrg{0, 0};
    HFONT hFont = AfxGetStockFont();
    HPALETTE hPalette = nullptr;
    int nBkMode = OPAQUE;
    COLORREF crText = RGB(0, 0, 0);
    COLORREF crBk = RGB(255, 255, 255);
    int nAveCharWidthOverride = 0;
};

// Device units per logical unit, horizontally and vertically, in the
// context's mapping mode.
double AfxUnitsX(const DeviceContext& dc);
double AfxUnitsY(const DeviceContext& dc);
QColor AfxColor(COLORREF color);

// Takes ownership of a context until DeleteDC and returns its handle.
HDC AfxAddDC(std::unique_ptr<DeviceContext> dc);
// The context a handle stands for, or null for a handle that is unknown or
// already deleted. Every graphics call looks its handle up here before it
// touches the context: a stale handle is a failed call, never a use after free.
DeviceContext* AfxFindDC(HDC hdc);

// A context over a painter the caller owns (a window, a preview page),
// with that device's resolution and printable size.
HDC AfxCreatePainterDC(class QPainter* painter, double dpiX, double dpiY, const QSizeF& printable,
                       int technology = DT_RASDISPLAY);
