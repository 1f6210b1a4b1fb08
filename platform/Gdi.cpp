/*
 * Keeps palettes in one process-wide map that owns each object and uses its address as the handle.
 * Creating adds an entry, reading looks it up, and deleting erases it, which frees the palette.
 */
#include "Gdi.h"

#include <map>
#include <memory>
#include <vector>

struct GdiObject {
    std::vector<PALETTEENTRY> palette;
};

namespace {

std::map<HGDIOBJ, std::unique_ptr<GdiObject>>& Objects()
{
    static std::map<HGDIOBJ, std::unique_ptr<GdiObject>> objects;
    return objects;
}

GdiObject* Find(HGDIOBJ h)
{
    const auto it = Objects().find(h);
    return it == Objects().end() ? nullptr : it->second.get();
}

} // namespace

HPALETTE CreatePalette(const LOGPALETTE* plpal)
{
    if (!plpal || plpal->palNumEntries == 0)
        return nullptr;
    auto object = std::make_unique<GdiObject>();
    object->palette.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    // Taken before the move empties the pointer; the address stays valid while the map holds the
    // object.
    HPALETTE h = object.get();
    Objects().emplace(h, std::move(object));
    return h;
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries)
{
    GdiObject* object = Find(hpal);
    if (!object || iStart >= object->palette.size())
        return 0;
    UINT n = 0;
    // With 16 colours, iStart 10 and cEntries 20, this stops at n = 6; a null buffer still yields
    // the count.
    for (; n < cEntries && iStart + n < object->palette.size(); ++n) {
        if (pPalEntries)
            pPalEntries[n] = object->palette[iStart + n];
    }
    return n;
}

BOOL DeleteObject(HGDIOBJ hObject)
{
    return Objects().erase(hObject) ? TRUE : FALSE;
}
