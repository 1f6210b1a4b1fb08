// Inside the seam: what a graphics object handle stands for.
#pragma once

#include <memory>
#include <vector>

#include "Font.h"
#include "Gdi.h"

struct GdiObject {
    enum Kind { palette, font } kind = palette;
    std::vector<PALETTEENTRY> entries;
    LOGFONTA logfont{};
};

// Takes ownership of the object and returns its handle.
HGDIOBJ AfxAddGdiObject(std::unique_ptr<GdiObject> object);
// The object behind a live handle, or null.
GdiObject* AfxFindGdiObject(HGDIOBJ h);
