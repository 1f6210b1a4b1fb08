// The graphics calls on a device context: state, coordinates, text, bitmaps
// and palettes. Output goes to the context's device in device units.
#include <QImage>
#include <QTransform>
#include <cmath>
#include <map>
#include <memory>

#include "Charset.h"
#include "DeviceBackend.h"
#include "DibCache.h"
#include "DibImage.h"
#include "GdiObject.h"
#include "HandleTable.h"
#include "QtApplication.h"

namespace {

// Works out how many device units one logical unit covers: the dpi divided by the number of such
// units in an inch. MM_LOMETRIC counts tenths of a millimetre, 254 to the inch, so at 600 dpi the
// result is about 2.36. MM_TEXT, like a mode not listed, gives 1.0 whatever the dpi.
double UnitsPerLogical(int nMapMode, double dpi)
{
    switch (nMapMode) {
    case MM_LOMETRIC: return dpi / 254.0;
    case MM_HIMETRIC: return dpi / 2540.0;
    case MM_LOENGLISH: return dpi / 100.0;
    case MM_HIENGLISH: return dpi / 1000.0;
    case MM_TWIPS: return dpi / 1440.0;
    default: return 1.0;
    }
}

// The result stays in doubles, so each caller decides how to round. Outside MM_TEXT logical y
// grows upwards while device y grows downwards, hence the change of sign. The viewport origin is
// already in device units and is added unscaled: in MM_LOMETRIC at 254 dpi with origin (100, 100),
// the point (50, -200) lands on (150, 300).
QPointF ToDevice(const DeviceContext& dc, double x, double y)
{
    const double dy = dc.nMapMode == MM_TEXT ? y : -y;
    return {dc.viewportOrg.x + x * AfxUnitsX(dc), dc.viewportOrg.y + dy * AfxUnitsY(dc)};
}

void Record(DeviceContext& dc, RecordedCall call)
{
    // A context that does not record returns null here, and the call is dropped.
    if (auto* log = dc.Log())
        log->push_back(std::move(call));
}

// The number of colour-table entries and bytes of a packed bitmap, as far as
// its header tells them.
size_t InfoBytes(const BITMAPINFOHEADER& bih)
{
    // A zero biClrUsed means a full table for the shallow depths: 8 bits give 256 entries of 4
    // bytes, so with a 40-byte header the whole is 1064 bytes. Deeper bitmaps have no table unless
    // biClrUsed says so.
    size_t colors = bih.biClrUsed;
    if (colors == 0 && bih.biBitCount <= 8)
        colors = size_t{1} << bih.biBitCount;
    // With the 40-byte header the three colour masks follow it as separate DWORDs; larger headers
    // hold them inside biSize, and counting them again would misplace the end.
    size_t masks = (bih.biCompression == BI_BITFIELDS && bih.biSize == 40) ? 12 : 0;
    return bih.biSize + masks + colors * 4;
}

size_t ImageBytes(const BITMAPINFOHEADER& bih)
{
    if (bih.biSizeImage != 0)
        return bih.biSizeImage;
    // The header may leave biSizeImage at zero, so the size is computed. Rows are padded to 4
    // bytes: 10 pixels of 24 bits are 240 bits, which round up to 32 bytes. The height is negative
    // for a top-down bitmap, so only its magnitude counts.
    const size_t stride = (static_cast<size_t>(std::abs(bih.biWidth)) * bih.biBitCount + 31) / 32 * 4;
    return stride * static_cast<size_t>(std::abs(bih.biHeight));
}

// The table is made on first use, so a handle can be added even while other static objects are
// still being constructed.
CHandleTable<DeviceContext>& Contexts()
{
    static CHandleTable<DeviceContext> contexts;
    return contexts;
}

} // namespace

HDC AfxAddDC(std::unique_ptr<DeviceContext> dc)
{
    return Contexts().Add(std::move(dc));
}

DeviceContext* AfxFindDC(HDC hdc)
{
    return hdc ? Contexts().Find(hdc) : nullptr;
}

// The job must be aborted before Remove, because the table owns the context and the pointer is not
// to be used afterwards. Contexts without print jobs inherit an AbortDoc that does nothing.
BOOL DeleteDC(HDC hdc)
{
    DeviceContext* dc = AfxFindDC(hdc);
    if (!dc)
        return FALSE;
    // A job still open is abandoned, never left half-written.
    dc->AbortDoc();
    return Contexts().Remove(hdc);
}

double AfxUnitsX(const DeviceContext& dc)
{
    return UnitsPerLogical(dc.nMapMode, dc.DpiX());
}

double AfxUnitsY(const DeviceContext& dc)
{
    return UnitsPerLogical(dc.nMapMode, dc.DpiY());
}

// A COLORREF holds red in its lowest byte, then green, then blue: 0x0000FF becomes QColor(255, 0,
// 0).
QColor AfxColor(COLORREF color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

int SetMapMode(HDC hdc, int iMode)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    // The test relies on the modes from MM_TEXT to MM_TWIPS being consecutive. The isotropic and
    // anisotropic modes lie beyond them and are refused with 0, which is no valid mode, before
    // anything is recorded or changed.
    if (!dc || iMode < MM_TEXT || iMode > MM_TWIPS)
        return 0;
    Record(*dc, RecordedCall(RecordedCall::setMapMode, iMode));
    const int previous = dc->nMapMode;
    dc->nMapMode = iMode;
    return previous;
}

int GetMapMode(HDC hdc)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->nMapMode : 0;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* lppt)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc)
        return FALSE;
    // The old origin is handed out before it is overwritten; a caller that does not want it passes
    // null.
    if (lppt)
        *lppt = dc->viewportOrg;
    dc->viewportOrg = {x, y};
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc)
        return 0;
    const QSizeF printable = dc->PrintableSize();
    const QSizeF physical = dc->PhysicalSize();
    const QPointF offset = dc->PhysicalOffset();
    switch (index) {
    case TECHNOLOGY: return dc->Technology();
    // Whole millimetres; the small term keeps an exact size from rounding down.
    case HORZSIZE: return static_cast<int>(dc->PrintableSizeMm().width() + 1e-6);
    case VERTSIZE: return static_cast<int>(dc->PrintableSizeMm().height() + 1e-6);
    // Sizes drop their fraction, so a width of 4960.9 is reported as 4960 and layout stays inside
    // the area. Resolutions and offsets are rounded to the nearest instead.
    case HORZRES: return static_cast<int>(printable.width());
    case VERTRES: return static_cast<int>(printable.height());
    case BITSPIXEL: return 24;
    case LOGPIXELSX: return static_cast<int>(std::lround(dc->DpiX()));
    case LOGPIXELSY: return static_cast<int>(std::lround(dc->DpiY()));
    case PHYSICALWIDTH: return static_cast<int>(physical.width());
    case PHYSICALHEIGHT: return static_cast<int>(physical.height());
    case PHYSICALOFFSETX: return static_cast<int>(std::lround(offset.x()));
    case PHYSICALOFFSETY: return static_cast<int>(std::lround(offset.y()));
    default: return 0;
    }
}

BOOL DPtoLP(HDC hdc, POINT* lppt, int c)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc || !lppt)
        return FALSE;
    // This is ToDevice run backwards, in place: the origin comes off first, then the scale, and
    // the sign turns y upwards again outside MM_TEXT. In MM_LOMETRIC at 254 dpi with origin (100,
    // 100), device (150, 300) gives back (50, -200). Results are rounded, so a round trip need not
    // be exact.
    const double sign = dc->nMapMode == MM_TEXT ? 1.0 : -1.0;
    for (int i = 0; i < c; ++i) {
        lppt[i].x = static_cast<LONG>(std::lround((lppt[i].x - dc->viewportOrg.x) / AfxUnitsX(*dc)));
        lppt[i].y = static_cast<LONG>(std::lround(sign * (lppt[i].y - dc->viewportOrg.y) / AfxUnitsY(*dc)));
    }
    return TRUE;
}

BOOL LPtoDP(HDC hdc, POINT* lppt, int c)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc || !lppt)
        return FALSE;
    for (int i = 0; i < c; ++i) {
        // The same conversion places text and bitmaps, so these results agree with where output
        // goes, apart from the rounding.
        const QPointF p = ToDevice(*dc, lppt[i].x, lppt[i].y);
        lppt[i] = {static_cast<LONG>(std::lround(p.x())), static_cast<LONG>(std::lround(p.y()))};
    }
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    GdiObject* object = AfxFindGdiObject(h);
    // Only fonts can be selected; another kind of object fails with null and leaves the context
    // and its log as they were.
    if (!dc || !object || object->kind != GdiObject::font)
        return nullptr;
    RecordedCall call(RecordedCall::selectFont);
    // The log gets the font's description, not its handle, so an entry does not depend on the font
    // object living on.
    call.font = object->logfont;
    Record(*dc, call);
    HGDIOBJ previous = dc->hFont;
    dc->hFont = h;
    return previous;
}

int SetBkMode(HDC hdc, int mode)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    // Zero signals failure, since it is neither TRANSPARENT nor OPAQUE.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    RecordedCall call(RecordedCall::setBkMode);
    call.nValue = mode;
    Record(*dc, call);
    const int previous = dc->nBkMode;
    dc->nBkMode = mode;
    return previous;
}

// Returns the previous colour so that the caller can restore it. Zero is returned for an unknown
// handle, but it is also plain black.
COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc)
        return 0;
    RecordedCall call(RecordedCall::setTextColor);
    call.nValue = static_cast<int>(color);
    Record(*dc, call);
    const COLORREF previous = dc->crText;
    dc->crText = color;
    return previous;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc)
        return 0;
    const COLORREF previous = dc->crBk;
    dc->crBk = color;
    return previous;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc || !lpString || c < 0)
        return FALSE;
    LOGFONTA lf{};
    // The context keeps only the font's handle, so its description is fetched anew for each text;
    // if that fails, nothing is recorded or drawn.
    if (!GetLogFont(dc->hFont, &lf))
        return FALSE;
    RecordedCall call(RecordedCall::textOut);
    call.pt = {x, y};
    call.font = lf;
    // The length comes from c, not from a terminator, so a zero byte within the text is kept.
    call.strText.assign(lpString, static_cast<size_t>(c));
    Record(*dc, call);
    // Recording and discarding contexts succeed here, before any font is realized, so they do not
    // need Qt for text.
    if (dc->Log() || dc->Discards())
        return TRUE;

    QString text;
    text.reserve(c);
    for (int i = 0; i < c; ++i)
        text += QChar(DecodeCharsetByte(lf.lfCharSet, static_cast<BYTE>(lpString[i])));
    // The font is realized at the scale in force now, so a mapping mode changed after the font was
    // selected still takes effect.
    const RealizedFont& real = AfxRealizeFont(lf, AfxUnitsX(*dc), AfxUnitsY(*dc));
    dc->DrawText(ToDevice(*dc, x, y), text, real, dc->nBkMode == OPAQUE);
    return TRUE;
}

// This form of the call has no buffer lengths, so they are derived from the header and passed on.
// The caller's buffers must really be as long as the header implies.
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop)
{
    if (!lpbmi)
        return 0;
    return AfxStretchDIBits(hdc, xDest, yDest, DestWidth, DestHeight, xSrc, ySrc, SrcWidth, SrcHeight, lpBits,
                            ImageBytes(lpbmi->bmiHeader), lpbmi, InfoBytes(lpbmi->bmiHeader), iUsage, rop);
}

// Returns SrcHeight on success, also when the picture is only recorded or discarded, and 0 on
// failure. ySrc counts from the bottom: for a picture 100 rows high, ySrc 0 with SrcHeight 30
// selects the rows from 70 down.
int AfxStretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                     int SrcHeight, const void* lpBits, size_t cbBits, const BITMAPINFO* lpbmi, size_t cbInfo,
                     UINT /*iUsage*/, DWORD /*rop*/)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc || !lpBits || !lpbmi || cbInfo < sizeof(BITMAPINFOHEADER))
        return 0;
    RecordedCall call(RecordedCall::stretchDIBits);
    call.pt = {xDest, yDest};
    call.size = {DestWidth, DestHeight};
    call.source = {SrcWidth, SrcHeight};
    Record(*dc, call);
    if (dc->Log() || dc->Discards())
        return SrcHeight;

    AfxEnsureQtApplication();
    // Decoded by our own bounded decoder, once for as long as the same bitmap
    // comes back: Qt never reads the file's bytes.
    const std::shared_ptr<const DECODEDDIB> decoded = AfxDecodedDibFor(
        reinterpret_cast<const BYTE*>(lpbmi), cbInfo, static_cast<const BYTE*>(lpBits), cbBits);
    if (!decoded)
        return 0;
    // Source rows count from the bottom of the picture.
    const int top = decoded->nHeight - (ySrc + SrcHeight);
    // In a metric mode y grows upwards, so a positive DestHeight puts the second corner above this
    // one and flips the picture; a negative one keeps it upright.
    const QPointF a = ToDevice(*dc, xDest, yDest);
    // The far corner may lie beyond the 32-bit range: it is found in doubles.
    const QPointF b = ToDevice(*dc, static_cast<double>(xDest) + DestWidth, static_cast<double>(yDest) + DestHeight);
    // A destination that runs backwards on the device mirrors the picture.
    const QImage image = AfxDibImage(decoded, QRect(xSrc, top, SrcWidth, SrcHeight), b.x() < a.x(), b.y() < a.y());
    if (image.isNull())
        return 0;
    // The mirroring is already in the image, so the rectangle is normalized to a positive width
    // and height.
    dc->DrawImage(QRectF(a, b).normalized(), image);
    return SrcHeight;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc)
        return nullptr;
    RecordedCall call(RecordedCall::selectPalette);
    call.nValue = bForceBkgd;
    Record(*dc, call);
    HPALETTE previous = dc->hPalette;
    // The handle is stored unchecked, null included; it is next used in RealizePalette. bForceBkgd
    // goes into the log and has no other effect.
    dc->hPalette = hPal;
    return previous;
}

UINT RealizePalette(HDC hdc)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc)
        return 0;
    Record(*dc, RecordedCall(RecordedCall::realizePalette));
    // Every device here shows true colour: each entry maps as it is.
    return GetPaletteEntries(dc->hPalette, 0, 256, nullptr);
}
