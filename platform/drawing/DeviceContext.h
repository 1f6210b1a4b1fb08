// Device contexts: where drawing goes (a printer job, a PDF file, a window, a
// recording for tests) and the graphics calls made on them, in logical units
// of the context's mapping mode.
#pragma once

#include <string>
#include <vector>

#include "Bitmap.h"
#include "../system/DevMode.h"
#include "Font.h"
#include "Gdi.h"
#include "../system/Geometry.h"
#include "../system/Types.h"

struct DeviceContext;
using HDC = DeviceContext*;
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

// Mapping modes: MM_TEXT is device units with y down; the others have y up,
// so points on the page have y <= 0.
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;

// Device capabilities.
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;

inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// The number of device units a value of logical units spans.
int SetMapMode(HDC hdc, int iMode);
int GetMapMode(HDC hdc);
BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* lppt);
int GetDeviceCaps(HDC hdc, int index);
BOOL DPtoLP(HDC hdc, POINT* lppt, int c);
BOOL LPtoDP(HDC hdc, POINT* lppt, int c);

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
int SetBkMode(HDC hdc, int mode);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* lptm);
// Copies the face really used, NUL-terminated, at most c - 1 characters.
int GetTextFaceA(HDC hdc, int c, LPSTR lpName);

// Draws a device-independent bitmap stretched into the destination rectangle.
// A destination that runs upward on the device shows the picture upright
// from its top-left corner, as on paper.
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);
// The same with the sizes of the info block and the image bytes given, so
// that nothing beyond them is ever read, and the id of those bytes when their
// owner gives one (see DIBSOURCE).
int AfxStretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                     int SrcHeight, const void* lpBits, size_t cbBits, const BITMAPINFO* lpbmi, size_t cbInfo,
                     UINT iUsage, DWORD rop, ULONGLONG nBitsId = 0);
// A bitmap id no other call of this process returns, never 0: for an owner
// whose bitmap bytes stay as they are until it gives them a new one.
ULONGLONG AfxNewBitmapId();
HPALETTE SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
UINT RealizePalette(HDC hdc);

// Printer contexts and print jobs.
struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput; // the output file, for a printer that writes files
    LPCSTR lpszDatatype;
    DWORD fwType;
};
HDC CreateDCA(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR pszPort, const DEVMODEA* pdm);
HDC ResetDCA(HDC hdc, const DEVMODEA* lpdm);
BOOL DeleteDC(HDC hdc);
int StartDocA(HDC hdc, const DOCINFOA* lpdi);
int StartPage(HDC hdc);
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);

// A context whose output goes nowhere, with the given resolution and
// printable area: pages can be stepped through without being drawn.
HDC AfxCreateDiscardingDC(int nDpi, int nWidthMm, int nHeightMm);
