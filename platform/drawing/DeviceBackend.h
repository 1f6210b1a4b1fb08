// Inside the seam: what a device context handle stands for. A context keeps
// the state the graphics calls set (mapping mode, font, colours, palette),
// carries the calls out in its virtual members (a test's recording context
// overrides them), and hands output to its device in device units through
// a few primitives: glyph runs, filled rectangles, bitmaps. Qt-free: the
// printer's devices need no windowing system.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DeviceContext.h"

class CFontFace;

struct DPOINT {
    double x = 0, y = 0;
};

struct DSIZE {
    double cx = 0, cy = 0;
};

struct DRECT {
    double x = 0, y = 0, cx = 0, cy = 0;
};

// One glyph of a face and the character it shows.
struct DEVGLYPH {
    unsigned nGlyph;
    char32_t ch;
};

// What a byte of the font's character set shows: the face that has the
// character (the font's own, or another monospaced one) and its glyph.
struct BYTEGLYPH {
    const CFontFace* pFace = nullptr;
    DEVGLYPH glyph{0, 0};
    double hScale = 1; // that face's stretch to the column width
};

// A logical font made real for one device scale, from its font file's own
// metrics: the em and the horizontal stretch that give exactly the requested
// cell height and width. Device units throughout.
struct RealizedFont {
    const CFontFace* pFace = nullptr;
    double emSize = 0;     // the font's em
    double hScale = 1;     // horizontal stretch of the face's own advance
    double ascent = 0;     // from the cell's top to the baseline
    double cell = 0;       // cell height
    double advance = 0;    // column width
    double maxWidth = 0;   // widest character, stretched
    double underlinePosition = 0;  // below the baseline
    double underlineThickness = 0;
    int nWeight = 400;
    bool bItalic = false;
    bool bUnderline = false;
    bool bStrikeOut = false;
    BYTE nCharSet = 1;
    // Every byte's glyph, found once per font: text is drawn byte by byte.
    BYTEGLYPH bytes[256];
};

// Realizes a logical font at these device units per logical unit. Null when
// the machine has no font at all.
std::shared_ptr<const RealizedFont> AfxRealizeFont(const LOGFONTA& lf, double unitsX, double unitsY);

// Glyphs of one face side by side, one column each, on one baseline.
struct GLYPHRUN {
    const CFontFace* pFace = nullptr;
    double emSize = 0;
    double hScale = 1;     // this face's stretch to the column width
    double x = 0;          // left edge of the first column
    double baseline = 0;
    double advance = 0;    // column width
    const DEVGLYPH* pGlyphs = nullptr;
    size_t nGlyphs = 0;
};

// A packed bitmap as the caller holds it, and the part of it to draw.
struct DIBSOURCE {
    const BITMAPINFO* pInfo = nullptr;
    size_t cbInfo = 0;
    const void* pBits = nullptr;
    size_t cbBits = 0;
    int xSrc = 0, ySrc = 0, cxSrc = 0, cySrc = 0; // rows counted from the bottom
    bool bMirrorX = false;  // the destination runs backwards on the device
    bool bMirrorY = false;
    // Nonzero: the owner's word that the info block and image bytes stay as
    // they are while they carry this id (AfxNewBitmapId), so a device knows
    // them again without reading them. 0: only the bytes tell.
    ULONGLONG nBitsId = 0;
};

struct DeviceContext {
    virtual ~DeviceContext() = default;

    // The device: resolution, printable area and the sheet around it.
    virtual double DpiX() const = 0;
    virtual double DpiY() const = 0;
    virtual DSIZE PrintableSize() const = 0; // device units
    virtual DSIZE PrintableSizeMm() const;
    virtual DSIZE PhysicalSize() const { return PrintableSize(); }
    virtual DPOINT PhysicalOffset() const { return {}; }
    virtual int Technology() const { return DT_RASPRINTER; }

    // The graphics calls, in logical units.
    virtual int SetMapMode(int iMode);
    virtual HGDIOBJ SelectFont(HGDIOBJ hFont);
    virtual int SetBkMode(int iMode);
    virtual COLORREF SetTextColor(COLORREF color);
    virtual BOOL TextOut(int x, int y, LPCSTR lpString, int c);
    virtual BOOL GetTextMetrics(TEXTMETRICA& tm);
    virtual int StretchDIBits(int xDest, int yDest, int cxDest, int cyDest, const DIBSOURCE& source);
    virtual HPALETTE SelectPalette(HPALETTE hPal, BOOL bForceBkgd);
    virtual UINT RealizePalette();

    // Print jobs, on printer contexts only.
    virtual int StartDoc(const DOCINFOA*) { return -1; }
    virtual int StartPage() { return -1; }
    virtual int EndPage() { return -1; }
    virtual int EndDoc() { return -1; }
    virtual int AbortDoc() { return -1; }
    virtual BOOL Reset(const DEVMODEA&) { return FALSE; }
    // What the user is told of a job done: a print server's request id
    // ("request id is q1-42 (1 file(s))"), a PDF file's place; empty otherwise.
    virtual std::string Receipt() const { return {}; }

    // Output, in device units from the top-left of the printable area.
    virtual void DrawGlyphs(const GLYPHRUN& run, COLORREF color) = 0;
    virtual void FillRect(const DRECT& rect, COLORREF color) = 0;
    virtual void DrawDib(const DRECT& target, const DIBSOURCE& source) = 0;
    // Draws whatever output is still gathered.
    virtual void Flush() {}

    // The font selected, made real for the mapping mode; null without fonts.
    const RealizedFont* Font();
    DPOINT ToDevice(double x, double y) const;
    // Asked for every character drawn: kept until the mapping mode changes.
    double UnitsX() const
    {
        if (m_nUnitsMode != nMapMode)
            CacheUnits();
        return m_unitsX;
    }
    double UnitsY() const
    {
        if (m_nUnitsMode != nMapMode)
            CacheUnits();
        return m_unitsY;
    }

    int nMapMode = MM_TEXT;
    POINT viewportOrg{0, 0};
    HFONT hFont = AfxGetStockFont();
    HPALETTE hPalette = nullptr;
    int nBkMode = OPAQUE;
    COLORREF crText = RGB(0, 0, 0);
    COLORREF crBk = RGB(255, 255, 255);

private:
    void CacheUnits() const;

    // Device units per logical unit in the mapping mode m_nUnitsMode.
    mutable double m_unitsX = 1, m_unitsY = 1;
    mutable int m_nUnitsMode = 0;
    // Chosen when the font or the mapping mode changes, not per character.
    std::shared_ptr<const RealizedFont> m_pFont;
    std::vector<DEVGLYPH> m_glyphs; // the text being drawn, kept for the next
};

// Takes ownership of a context until DeleteDC and returns its handle.
HDC AfxAddDC(std::unique_ptr<DeviceContext> dc);
// The context a handle stands for, or null for a handle that is unknown or
// already deleted. Every graphics call looks its handle up here before it
// touches the context: a stale handle is a failed call, never a use after free.
DeviceContext* AfxFindDC(HDC hdc);
