// Graphics objects by handle: palettes now, fonts with the drawing surface.
// A handle stays valid until DeleteObject; an unknown handle is refused.
#pragma once

#include "../system/Types.h"

struct GdiObject;
using HGDIOBJ = GdiObject*;
using HPALETTE = GdiObject*;

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1]; // palNumEntries entries in all
};

// Builds a palette from palNumEntries entries; null when there are none.
HPALETTE CreatePalette(const LOGPALETTE* plpal);
// The entries of a palette; 0 entries for an unknown handle.
UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries);
BOOL DeleteObject(HGDIOBJ hObject);
