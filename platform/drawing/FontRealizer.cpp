// Logical fonts made real from their font files, so that the cell height
// (ascent plus descent, as Windows fonts measure it) and the average
// character width come out exactly as requested, on every device alike.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "../system/Charset.h"
#include "DeviceBackend.h"
#include "FontFace.h"

namespace {

// Enough for every font of a run; a run that asks for more starts afresh.
constexpr size_t MAX_REALIZED = 256;
// The cell height of a font asked for without one: 12 points on a 96 dpi screen.
constexpr double DEFAULT_CELL_PIXELS = 12.0 / 72.0 * 96.0;

std::string Key(const LOGFONTA& lf, double unitsX, double unitsY)
{
    std::string key(reinterpret_cast<const char*>(&lf), offsetof(LOGFONTA, lfFaceName));
    key.append(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    key.append(reinterpret_cast<const char*>(&unitsX), sizeof unitsX);
    key.append(reinterpret_cast<const char*>(&unitsY), sizeof unitsY);
    return key;
}

} // namespace

std::shared_ptr<const RealizedFont> AfxRealizeFont(const LOGFONTA& lf, double unitsX, double unitsY)
{
    static std::map<std::string, std::shared_ptr<const RealizedFont>> cache;
    const std::string key = Key(lf, unitsX, unitsY);
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;

    const int nWeight = lf.lfWeight > 0 ? static_cast<int>(std::clamp<LONG>(lf.lfWeight, 100, 900)) : FW_NORMAL;
    const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    const CFontFace* pFace = CFontFace::Match(face, nWeight, lf.lfItalic != 0);
    if (!pFace)
        return nullptr;

    auto real = std::make_shared<RealizedFont>();
    real->pFace = pFace;
    const double upem = pFace->UnitsPerEm();
    const double cellUnits = (pFace->Ascent() + pFace->Descent()) / upem; // ems
    // A positive height is the cell height, a negative one the character
    // height (the em); the cell's ascent and descent are the font's own.
    double cell = 0;
    if (lf.lfHeight > 0)
        cell = lf.lfHeight * unitsY;
    else if (lf.lfHeight < 0)
        cell = -static_cast<double>(lf.lfHeight) * unitsY * cellUnits;
    else
        cell = DEFAULT_CELL_PIXELS * cellUnits;
    cell = std::max(cell, 0.01);
    real->cell = cell;
    real->emSize = cell / cellUnits;
    real->ascent = real->emSize * pFace->Ascent() / upem;
    const double natural = real->emSize * pFace->Advance() / upem;
    real->advance = lf.lfWidth > 0 ? lf.lfWidth * unitsX : natural;
    real->hScale = natural > 0 ? real->advance / natural : 1.0;
    real->maxWidth = real->emSize * pFace->MaxAdvance() / upem * real->hScale;
    real->underlinePosition = real->emSize * pFace->UnderlinePosition() / upem;
    real->underlineThickness = std::max(real->emSize * pFace->UnderlineThickness() / upem, 0.01);
    real->nWeight = nWeight;
    real->bItalic = lf.lfItalic != 0;
    real->bUnderline = lf.lfUnderline != 0;
    real->bStrikeOut = lf.lfStrikeOut != 0;
    real->nCharSet = lf.lfCharSet;
    for (int b = 0; b < 256; ++b) {
        const char32_t ch = DecodeCharsetByte(lf.lfCharSet, static_cast<BYTE>(b));
        const CFontFace& glyphFace = pFace->ForChar(ch, nWeight, lf.lfItalic != 0);
        const double hScale = &glyphFace == pFace
                                  ? real->hScale
                                  : real->advance / (glyphFace.Advance() * real->emSize / glyphFace.UnitsPerEm());
        real->bytes[b] = {&glyphFace, {glyphFace.Glyph(ch), ch}, hScale};
    }

    if (cache.size() >= MAX_REALIZED)
        cache.clear();
    cache.emplace(key, real);
    return real;
}
