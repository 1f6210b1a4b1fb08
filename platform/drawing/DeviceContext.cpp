// The graphics calls on a device context: each looks its handle up and asks
// the context, whose members keep the state and hand output to the device
// in device units.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "DeviceBackend.h"
#include "FontFace.h"
#include "GdiObject.h"
#include "../system/HandleTable.h"

namespace {

// Turns drawing calls in logical units into output in device units. A public call finds the
// context behind its handle and, when there is none, reports failure by its return value;
// otherwise it works on the context, whose mapping mode, viewport origin, colours and font shape
// later output. Text and bitmaps both go through ToDevice and then to the device's own FillRect,
// DrawGlyphs and DrawDib. The realized font is built on first need and dropped when the mapping
// mode or the selected font changes. A context has to be added to the table before any call can
// reach it, and DeleteDC ends its life.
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

// The number of colour-table entries and bytes of a packed bitmap, as far as
// its header tells them.
size_t InfoBytes(const BITMAPINFOHEADER& bih)
{
    size_t colors = bih.biClrUsed;
    // Zero colours used means a full table at 8 bits or less: an 8-bit bitmap with a 40-byte
    // header gives 40 + 0 + 256 * 4 = 1064 bytes.
    if (colors == 0 && bih.biBitCount <= 8)
        colors = size_t{1} << bih.biBitCount;
    // With the 40-byte header the three channel masks follow it as separate DWORDs; longer headers
    // hold them inside biSize.
    size_t masks = (bih.biCompression == BI_BITFIELDS && bih.biSize == 40) ? 12 : 0;
    return bih.biSize + masks + colors * 4;
}

size_t ImageBytes(const BITMAPINFOHEADER& bih)
{
    // A size stated in the header wins, since the length of compressed rows cannot be worked out
    // from width and depth.
    if (bih.biSizeImage != 0)
        return bih.biSizeImage;
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 =
    // 8 words, 32 bytes.
    const size_t stride = (static_cast<size_t>(std::abs(bih.biWidth)) * bih.biBitCount + 31) / 32 * 4;
    // A negative height marks rows stored top-down, so only its magnitude counts here.
    return stride * static_cast<size_t>(std::abs(bih.biHeight));
}

CHandleTable<DeviceContext>& Contexts()
{
    // Built on first use, so it is ready even for a call made while other statics are being
    // initialised.
    static CHandleTable<DeviceContext> contexts;
    return contexts;
}

} // namespace

DSIZE DeviceContext::PrintableSizeMm() const
{
    const DSIZE size = PrintableSize();
    return {size.cx * 25.4 / DpiX(), size.cy * 25.4 / DpiY()};
}

void DeviceContext::CacheUnits() const
{
    m_unitsX = UnitsPerLogical(nMapMode, DpiX());
    m_unitsY = UnitsPerLogical(nMapMode, DpiY());
    // Records which mode the two factors belong to, so that a later change of nMapMode can be told
    // from them.
    m_nUnitsMode = nMapMode;
}

// Scales first and then adds the origin, which is in device units already. The result stays
// unrounded. In MM_LOMETRIC at 508 dpi a logical unit is 2 device units, so (100, -50) with origin
// (0, 0) becomes (200, 100).
DPOINT DeviceContext::ToDevice(double x, double y) const
{
    const double dy = nMapMode == MM_TEXT ? y : -y;
    return {viewportOrg.x + x * UnitsX(), viewportOrg.y + dy * UnitsY()};
}

// Realizes the selected font on first need and keeps it. When that fails nothing is kept, so the
// next call tries again and callers must handle null. Don't hold the pointer across SetMapMode or
// SelectFont, which may drop the font.
const RealizedFont* DeviceContext::Font()
{
    if (!m_pFont) {
        LOGFONTA lf{};
        if (GetLogFont(hFont, &lf))
            m_pFont = AfxRealizeFont(lf, UnitsX(), UnitsY());
    }
    return m_pFont.get();
}

int DeviceContext::SetMapMode(int iMode)
{
    // Zero is no mapping mode, so it can stand for failure; the state is then left as it was.
    if (iMode < MM_TEXT || iMode > MM_TWIPS)
        return 0;
    const int previous = nMapMode;
    // The font was realized with the old mode's units and would come out at the wrong size in the
    // new one.
    if (iMode != nMapMode)
        m_pFont.reset();
    nMapMode = iMode;
    return previous;
}

HGDIOBJ DeviceContext::SelectFont(HGDIOBJ h)
{
    HGDIOBJ previous = hFont;
    if (h != hFont)
        m_pFont.reset();
    hFont = h;
    return previous;
}

int DeviceContext::SetBkMode(int iMode)
{
    if (iMode != TRANSPARENT && iMode != OPAQUE)
        return 0;
    const int previous = nBkMode;
    nBkMode = iMode;
    return previous;
}

COLORREF DeviceContext::SetTextColor(COLORREF color)
{
    const COLORREF previous = crText;
    crText = color;
    return previous;
}

BOOL DeviceContext::TextOut(int x, int y, LPCSTR lpString, int c)
{
    const RealizedFont* pFont = Font();
    if (!pFont)
        return FALSE;
    const DPOINT cell = ToDevice(x, y);
    // The background goes first, or it would cover the glyphs.
    if (nBkMode == OPAQUE)
        FillRect({cell.x, cell.y, pFont->advance * c, pFont->cell}, crBk);

    // Every byte one column; a character the face lacks comes from another
    // monospaced face, in a run of its own but in its own column all the same.
    GLYPHRUN run;
    run.emSize = pFont->emSize;
    run.baseline = cell.y + pFont->ascent;
    run.advance = pFont->advance;
    if (c == 1) {
        // One character a call, as pages are painted: no gathering here.
        const BYTEGLYPH& byte = pFont->bytes[static_cast<BYTE>(lpString[0])];
        run.pFace = byte.pFace;
        run.hScale = byte.hScale;
        run.x = cell.x;
        run.pGlyphs = &byte.glyph;
        run.nGlyphs = 1;
        DrawGlyphs(run, crText);
    } else {
        int nRunStart = 0;
        // Draws the gathered glyphs from nRunStart up to nEnd with the face now in `run`, then
        // starts the next run there. An empty range draws nothing. The x position is worked out
        // from the column, so a change of face shifts no later text.
        auto flush = [&](int nEnd) {
            if (nEnd > nRunStart) {
                run.x = cell.x + nRunStart * pFont->advance;
                run.pGlyphs = m_glyphs.data() + nRunStart;
                run.nGlyphs = static_cast<size_t>(nEnd - nRunStart);
                DrawGlyphs(run, crText);
            }
            nRunStart = nEnd;
        };
        // Sized once before the loop, so the pointers flush takes stay good. A negative count
        // would turn into a huge size without the max.
        m_glyphs.resize(static_cast<size_t>(std::max(c, 0)));
        for (int i = 0; i < c; ++i) {
            // Without the cast a char above 0x7F could be negative where char is signed, and index
            // before the table.
            const BYTEGLYPH& byte = pFont->bytes[static_cast<BYTE>(lpString[i])];
            if (byte.pFace != run.pFace) {
                // Must come before the face is replaced, since flush draws with the old one. If
                // only the third of four characters needs another face, the runs cover columns
                // 0-1, 2 and 3.
                flush(i);
                run.pFace = byte.pFace;
                run.hScale = byte.hScale;
            }
            m_glyphs[static_cast<size_t>(i)] = byte.glyph;
        }
        // The last run has no change of face after it to draw it.
        flush(c);
    }

    if (pFont->bUnderline)
        FillRect({cell.x, cell.y + pFont->ascent + pFont->underlinePosition, pFont->advance * c,
                  pFont->underlineThickness},
                 crText);
    // The line's top is 0.65 of the ascent below the cell's top: with an ascent of 100, 35 units
    // above the baseline.
    if (pFont->bStrikeOut)
        FillRect({cell.x, cell.y + pFont->ascent * 0.65, pFont->advance * c, pFont->underlineThickness}, crText);
    return TRUE;
}

// Converts the realized font's device measures back to logical units. `out` is written only on
// success.
BOOL DeviceContext::GetTextMetrics(TEXTMETRICA& out)
{
    LOGFONTA lf{};
    const RealizedFont* pFont = Font();
    if (!pFont || !GetLogFont(hFont, &lf))
        return FALSE;
    const double ux = UnitsX();
    const double uy = UnitsY();
    TEXTMETRICA tm{};
    tm.tmHeight = std::lround(pFont->cell / uy);
    tm.tmAscent = std::lround(pFont->ascent / uy);
    // Taken as a difference so that ascent and descent add up to the height: 12.4 and 9.6 round to
    // 12 and 10, leaving 2, where rounding 2.8 by itself would give 3.
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmInternalLeading = std::max(0L, tm.tmHeight - std::lround(pFont->emSize / uy));
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = std::lround(pFont->advance / ux);
    tm.tmMaxCharWidth = std::lround(pFont->maxWidth / ux);
    tm.tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = std::lround(DpiX());
    tm.tmDigitizedAspectY = std::lround(DpiY());
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    tm.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE | FF_MODERN;
    tm.tmCharSet = lf.lfCharSet;
    out = tm;
    return TRUE;
}

int DeviceContext::StretchDIBits(int xDest, int yDest, int cxDest, int cyDest, const DIBSOURCE& source)
{
    const DPOINT a = ToDevice(xDest, yDest);
    // The far corner may lie beyond the 32-bit range: it is found in doubles.
    const DPOINT b = ToDevice(static_cast<double>(xDest) + cxDest, static_cast<double>(yDest) + cyDest);
    DIBSOURCE drawn = source;
    // A destination that runs backwards on the device mirrors the picture.
    drawn.bMirrorX = b.x < a.x;
    drawn.bMirrorY = b.y < a.y;
    // The rectangle passed on has a positive size; direction lives in the mirror flags alone. In
    // MM_TEXT with origin 0, xDest 100 and cxDest -40 give left 60, width 40 and bMirrorX set.
    DrawDib({std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)}, drawn);
    return source.cySrc;
}

HPALETTE DeviceContext::SelectPalette(HPALETTE hPal, BOOL /*bForceBkgd*/)
{
    HPALETTE previous = hPalette;
    hPalette = hPal;
    return previous;
}

UINT DeviceContext::RealizePalette()
{
    // Every device here shows true colour: each entry maps as it is.
    return GetPaletteEntries(hPalette, 0, 256, nullptr);
}

// The table takes ownership; the handle it returns is good until DeleteDC.
HDC AfxAddDC(std::unique_ptr<DeviceContext> dc)
{
    return Contexts().Add(std::move(dc));
}

DeviceContext* AfxFindDC(HDC hdc)
{
    return hdc ? Contexts().Find(hdc) : nullptr;
}

BOOL DeleteDC(HDC hdc)
{
    DeviceContext* dc = AfxFindDC(hdc);
    if (!dc)
        return FALSE;
    // A job still open is abandoned, never left half-written.
    dc->AbortDoc();
    // Last, because the context must still exist for AbortDoc.
    return Contexts().Remove(hdc);
}

int SetMapMode(HDC hdc, int iMode)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->SetMapMode(iMode) : 0;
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
    // The old origin is handed out before it is overwritten. The realized font can stay, as the
    // origin moves output without scaling it.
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
    const DSIZE printable = dc->PrintableSize();
    const DSIZE physical = dc->PhysicalSize();
    const DPOINT offset = dc->PhysicalOffset();
    switch (index) {
    case TECHNOLOGY: return dc->Technology();
    // Whole millimetres; the small term keeps an exact size from rounding down.
    case HORZSIZE: return static_cast<int>(dc->PrintableSizeMm().cx + 1e-6);
    case VERTSIZE: return static_cast<int>(dc->PrintableSizeMm().cy + 1e-6);
    case HORZRES: return static_cast<int>(printable.cx);
    case VERTRES: return static_cast<int>(printable.cy);
    case BITSPIXEL: return 24;
    case LOGPIXELSX: return static_cast<int>(std::lround(dc->DpiX()));
    case LOGPIXELSY: return static_cast<int>(std::lround(dc->DpiY()));
    case PHYSICALWIDTH: return static_cast<int>(physical.cx);
    case PHYSICALHEIGHT: return static_cast<int>(physical.cy);
    case PHYSICALOFFSETX: return static_cast<int>(std::lround(offset.x));
    case PHYSICALOFFSETY: return static_cast<int>(std::lround(offset.y));
    default: return 0;
    }
}

// The inverse of ToDevice, done in place: origin off first, then the scale, then rounding. At 508
// dpi in MM_LOMETRIC with origin 0, device y 100 becomes -50.
BOOL DPtoLP(HDC hdc, POINT* lppt, int c)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc || !lppt)
        return FALSE;
    const double sign = dc->nMapMode == MM_TEXT ? 1.0 : -1.0;
    for (int i = 0; i < c; ++i) {
        lppt[i].x = static_cast<LONG>(std::lround((lppt[i].x - dc->viewportOrg.x) / dc->UnitsX()));
        lppt[i].y = static_cast<LONG>(std::lround(sign * (lppt[i].y - dc->viewportOrg.y) / dc->UnitsY()));
    }
    return TRUE;
}

BOOL LPtoDP(HDC hdc, POINT* lppt, int c)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc || !lppt)
        return FALSE;
    for (int i = 0; i < c; ++i) {
        const DPOINT p = dc->ToDevice(lppt[i].x, lppt[i].y);
        lppt[i] = {static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))};
    }
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    GdiObject* object = AfxFindGdiObject(h);
    // Only fonts can be selected; any other kind of object gives null and changes nothing.
    if (!dc || !object || object->kind != GdiObject::font)
        return nullptr;
    return dc->SelectFont(h);
}

int SetBkMode(HDC hdc, int mode)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->SetBkMode(mode) : 0;
}

// The 0 returned for an unknown handle is also the value of black, so it doesn't prove failure.
COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->SetTextColor(color) : 0;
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
    return dc->TextOut(x, y, lpString, c);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* lptm)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc && lptm ? dc->GetTextMetrics(*lptm) : FALSE;
}

int GetTextFaceA(HDC hdc, int c, LPSTR lpName)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    if (!dc || c <= 0 || !lpName)
        return 0;
    const RealizedFont* pFont = dc->Font();
    if (!pFont)
        return 0;
    const std::string& face = pFont->pFace->Family();
    // Leaves room for the NUL: with c = 5, "Courier" is cut to "Cour" and 5 is returned, the NUL
    // counted.
    const int n = std::min<int>(static_cast<int>(face.size()), c - 1);
    std::memcpy(lpName, face.data(), static_cast<size_t>(n));
    lpName[n] = '\0';
    return n + 1;
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop)
{
    if (!lpbmi)
        return 0;
    // Both sizes are worked out from the header alone, so the caller's buffers must really be as
    // long as it says.
    return AfxStretchDIBits(hdc, xDest, yDest, DestWidth, DestHeight, xSrc, ySrc, SrcWidth, SrcHeight, lpBits,
                            ImageBytes(lpbmi->bmiHeader), lpbmi, InfoBytes(lpbmi->bmiHeader), iUsage, rop);
}

int AfxStretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                     int SrcHeight, const void* lpBits, size_t cbBits, const BITMAPINFO* lpbmi, size_t cbInfo,
                     UINT /*iUsage*/, DWORD /*rop*/, ULONGLONG nBitsId)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    // The info block must hold at least a whole basic header before it is passed on.
    if (!dc || !lpBits || !lpbmi || cbInfo < sizeof(BITMAPINFOHEADER))
        return 0;
    DIBSOURCE source;
    source.pInfo = lpbmi;
    source.cbInfo = cbInfo;
    source.pBits = lpBits;
    source.cbBits = cbBits;
    source.xSrc = xSrc;
    source.ySrc = ySrc;
    source.cxSrc = SrcWidth;
    source.cySrc = SrcHeight;
    source.nBitsId = nBitsId;
    return dc->StretchDIBits(xDest, yDest, DestWidth, DestHeight, source);
}

ULONGLONG AfxNewBitmapId()
{
    static std::atomic<ULONGLONG> nLast{0};
    // The increment comes before the value is taken, so the first id is 1; being atomic, it gives
    // two threads different ids.
    return ++nLast;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->SelectPalette(hPal, bForceBkgd) : nullptr;
}

UINT RealizePalette(HDC hdc)
{
    DeviceContext* const dc = AfxFindDC(hdc);
    return dc ? dc->RealizePalette() : 0;
}
