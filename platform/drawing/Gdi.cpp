/*
 * Keeps fonts and palettes as GdiObjects in one handle table. The create functions copy the
 * caller's data into a new object, set its kind and hand it to the table; the readers look the
 * handle up and check the kind, as a font and a palette handle come from the same table. Creating
 * a font only records the request and opens no font file.
 */
#include "GdiObject.h"

#include <algorithm>
#include <cstring>

#include "../system/HandleTable.h"

namespace {

CHandleTable<GdiObject>& Objects()
{
    // Built on first use, so a handle can be created even during static initialisation elsewhere.
    static CHandleTable<GdiObject> objects;
    return objects;
}

} // namespace

HGDIOBJ AfxAddGdiObject(std::unique_ptr<GdiObject> object)
{
    return Objects().Add(std::move(object));
}

GdiObject* AfxFindGdiObject(HGDIOBJ h)
{
    return Objects().Find(h);
}

HPALETTE CreatePalette(const LOGPALETTE* plpal)
{
    if (!plpal || plpal->palNumEntries == 0)
        return nullptr;
    auto object = std::make_unique<GdiObject>();
    object->kind = GdiObject::palette;
    // The entries run on behind the structure, so the caller's block must hold palNumEntries of
    // them.
    object->entries.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
    return AfxAddGdiObject(std::move(object));
}

UINT GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries)
{
    GdiObject* object = AfxFindGdiObject(hpal);
    if (!object || object->kind != GdiObject::palette || iStart >= object->entries.size())
        return 0;
    // The start was checked above, so the subtraction cannot wrap: with 16 entries, asking for 20
    // from 10 gives 6.
    const UINT n = std::min<UINT>(cEntries, static_cast<UINT>(object->entries.size()) - iStart);
    // Without a buffer, only the count is returned.
    if (pPalEntries)
        std::copy_n(object->entries.begin() + iStart, n, pPalEntries);
    return n;
}

BOOL DeleteObject(HGDIOBJ hObject)
{
    // The stock font lives for the whole run.
    if (hObject == AfxGetStockFont())
        return TRUE;
    return Objects().Remove(hObject) ? TRUE : FALSE;
}

HFONT CreateFontIndirectA(const LOGFONTA* lplf)
{
    if (!lplf)
        return nullptr;
    auto object = std::make_unique<GdiObject>();
    object->kind = GdiObject::font;
    object->logfont = *lplf;
    // The caller's name may fill all 32 characters without a terminator.
    object->logfont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return AfxAddGdiObject(std::move(object));
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName)
{
    LOGFONTA lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // Testing before narrowing matters: a plain cast to BYTE would turn 256 into 0.
    lf.lfItalic = static_cast<BYTE>(bItalic ? 1 : 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline ? 1 : 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut ? 1 : 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    // Copies at most 31 characters; the zeroed structure supplies the terminator.
    if (pszFaceName)
        std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL GetLogFont(HFONT hFont, LOGFONTA* plf)
{
    GdiObject* object = AfxFindGdiObject(hFont);
    if (!object || object->kind != GdiObject::font || !plf)
        return FALSE;
    *plf = object->logfont;
    return TRUE;
}

HFONT AfxGetStockFont()
{
    // The system font of a fresh context: a plain sans face of 16 device units.
    static HFONT hStock = [] {
        LOGFONTA lf{};
        lf.lfHeight = 16;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = 1;
        std::strcpy(lf.lfFaceName, "System");
        // Runs once, so every call returns the same handle, the one DeleteObject compares with.
        return CreateFontIndirectA(&lf);
    }();
    return hStock;
}
