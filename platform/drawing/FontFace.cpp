/*
 * Chooses font files through fontconfig, reads their metrics through HarfBuzz and keeps the loaded
 * faces for the whole process. Match answers for a name and ForChar for a single character; both
 * load through the map in Files(), so one file and index is one CFontFace, and callers can keep
 * its pointer and compare faces by address. Each also remembers its own answers, a search that
 * found nothing included, so fontconfig is asked once per key. Load fills in every metric before a
 * face is handed out.
 */
#include "FontFace.h"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "FaceOutlines.h"

// Owns one reference to each object. Both destroy calls accept null, which matters when Load gives
// up before the font is made.
struct CFontFace::HarfBuzz {
    hb_face_t* pFace = nullptr;
    hb_font_t* pFont = nullptr;
    ~HarfBuzz()
    {
        hb_font_destroy(pFont);
        hb_face_destroy(pFace);
    }
};

namespace {

// Every file loaded once, by file and index; faces live as long as the process.
std::map<std::pair<std::string, int>, std::unique_ptr<CFontFace>>& Files()
{
    static std::map<std::pair<std::string, int>, std::unique_ptr<CFontFace>> files;
    return files;
}

// Copies the first value, because the pattern owns the string and is destroyed soon after. A
// missing property gives an empty string.
std::string PatternString(FcPattern* pattern, const char* pszObject)
{
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, pszObject, 0, &value) == FcResultMatch && value
               ? reinterpret_cast<const char*>(value)
               : std::string();
}

int PatternInt(FcPattern* pattern, const char* pszObject, int nDefault)
{
    int value = nDefault;
    return FcPatternGetInteger(pattern, pszObject, 0, &value) == FcResultMatch ? value : nDefault;
}

// The caller destroys the pattern returned.
FcPattern* MakePattern(const std::string& strFamily, int nWeight, bool bItalic)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(strFamily.c_str()));
    // Fontconfig has its own weight scale: 400 becomes 80 and 700 becomes 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(nWeight, 100, 900)));
    FcPatternAddInteger(pattern, FC_SLANT, bItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Fontconfig needs both substitutions, the configured rules before the defaults, ahead of any
    // match or sort.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

} // namespace

// Defined here because the unique_ptr member can only destroy HarfBuzz where that type is
// complete.
CFontFace::~CFontFace() = default;

std::unique_ptr<CFontFace> CFontFace::Load(const std::string& strFile, int nIndex, const std::string& strFamily)
{
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(strFile.c_str());
    if (!blob)
        return nullptr;
    auto hb = std::make_unique<HarfBuzz>();
    hb->pFace = hb_face_create(blob, static_cast<unsigned>(nIndex));
    // The face holds its own reference to the blob, so this one can go.
    hb_blob_destroy(blob);
    const unsigned upem = hb_face_get_upem(hb->pFace);
    // Bytes that are no font still make a face object, but one without glyphs.
    if (hb_face_get_glyph_count(hb->pFace) == 0 || upem == 0)
        return nullptr;
    hb->pFont = hb_font_create(hb->pFace);
    // With the scale equal to the em, HarfBuzz reports positions in font units: in a 2048-unit
    // face, an advance of 1229 units comes back as 1229.
    hb_font_set_scale(hb->pFont, static_cast<int>(upem), static_cast<int>(upem));

    std::unique_ptr<CFontFace> face(new CFontFace);
    face->m_strFile = strFile;
    face->m_nIndex = nIndex;
    face->m_strFamily = strFamily;
    face->m_nUnitsPerEm = static_cast<int>(upem);
    face->m_pHb = std::move(hb);
    hb_font_t* font = face->m_pHb->pFont;

    // A Windows font's cell is its clipping ascent and descent (usWinAscent
    // and usWinDescent); the typographic ones stand in when those are absent.
    hb_position_t ascent = 0, descent = 0;
    if (!hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_ASCENT, &ascent) || ascent <= 0)
        hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascent);
    if (!hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_HORIZONTAL_CLIPPING_DESCENT, &descent) || descent <= 0) {
        hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descent);
        // The typographic descender is negative below the baseline, while the clipping descent is
        // positive; the sign changes so that both mean the same.
        descent = -descent;
    }
    // Last resort for a face with no usable metrics: at 2048 units per em, 1638 up and 409 down.
    // AfxRealizeFont divides by their sum, so it must not be zero.
    face->m_nAscent = ascent > 0 ? ascent : static_cast<int>(upem) * 8 / 10;
    face->m_nDescent = descent > 0 ? descent : static_cast<int>(upem) * 2 / 10;

    hb_position_t underline = 0, thickness = 0;
    hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &underline);
    hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &thickness);
    // The font stores an offset below the baseline as negative: -150 becomes 150. Zero or a
    // position above the baseline gives way to a tenth of the em.
    face->m_nUnderlinePosition = underline < 0 ? -underline : static_cast<int>(upem) / 10;
    face->m_nUnderlineThickness = thickness > 0 ? thickness : static_cast<int>(upem) / 20;
    face->m_bEmbeddable = AfxFaceIsEmbeddable(face->m_pHb->pFace);

    // The advance of a monospaced face is that of any of its characters:
    // "M" as the reference, as the screen and the printer both measure it.
    face->m_nBlank = face->Glyph(U' ');
    const unsigned nM = face->Glyph(U'M');
    // A face without an "M" is measured by glyph 0, its missing-character glyph.
    face->m_nAdvance = face->GlyphAdvance(nM ? nM : 0);
    if (face->m_nAdvance <= 0)
        face->m_nAdvance = static_cast<int>(upem) * 6 / 10;
    int nMax = face->m_nAdvance;
    bool bFixed = true;
    // One printable ASCII character with a different advance makes the face proportional.
    // Characters the face lacks are passed over, so they neither count against it nor widen the
    // maximum.
    for (char32_t ch = 0x21; ch < 0x7F; ++ch) {
        if (const unsigned g = face->Glyph(ch)) {
            const int nAdvance = face->GlyphAdvance(g);
            nMax = std::max(nMax, nAdvance);
            bFixed = bFixed && nAdvance == face->m_nAdvance;
        }
    }
    face->m_nMaxAdvance = nMax;
    face->m_bFixedPitch = bFixed;
    return face;
}

unsigned CFontFace::Glyph(char32_t ch) const
{
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(m_pHb->pFont, ch, &glyph) ? glyph : 0;
}

int CFontFace::GlyphAdvance(unsigned nGlyph) const
{
    return hb_font_get_glyph_h_advance(m_pHb->pFont, nGlyph);
}

const CFontFace* CFontFace::Match(const std::string& strName, int nWeight, bool bItalic)
{
    static std::map<std::tuple<std::string, int, bool>, const CFontFace*> matches;
    const auto key = std::make_tuple(strName, nWeight, bItalic);
    if (const auto it = matches.find(key); it != matches.end())
        return it->second;

    // The face of a font fontconfig names, each file loaded once.
    auto faceOf = [](FcPattern* font) -> const CFontFace* {
        const std::string file = PatternString(font, FC_FILE);
        const int index = PatternInt(font, FC_INDEX, 0);
        // The reference stays valid while the map grows. A file that fails to load leaves a null
        // slot and is tried again when next asked for.
        auto& slot = Files()[{file, index}];
        if (!slot)
            slot = Load(file, index, PatternString(font, FC_FAMILY));
        return slot.get();
    };

    // The face asked for, if it keeps every column (a proportional face
    // would move them) and a PDF can hold it (else nothing would print).
    const CFontFace* pFound = nullptr;
    FcResult result = FcResultNoMatch;
    FcPattern* pattern = MakePattern(strName, nWeight, bItalic);
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        const CFontFace* pFace = faceOf(match);
        // Fontconfig answers an unknown name with its closest font, so the face is judged by its
        // pitch and outlines, not by its name.
        if (pFace && pFace->FixedPitch() && pFace->Embeddable())
            pFound = pFace;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);

    // Else the monospaced faces in fontconfig's order of preference: the
    // first that a PDF can hold, a proportional one only when no monospaced
    // one can be held, and one that none can hold only when there is no other.
    if (!pFound) {
        const CFontFace* pEmbeddable = nullptr;
        const CFontFace* pAny = nullptr;
        pattern = MakePattern("monospace", nWeight, bItalic);
        // FcFalse keeps the list untrimmed. Trimming drops fonts that add no new characters, and
        // one of those may be the first to qualify here.
        FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        for (int i = 0; fonts && i < fonts->nfont && !pFound; ++i) {
            const CFontFace* pFace = faceOf(fonts->fonts[i]);
            if (!pFace)
                continue;
            if (pFace->Embeddable() && pFace->FixedPitch())
                pFound = pFace;
            // Only the first of each lesser kind is kept, which preserves fontconfig's order if
            // the loop ends without a full match.
            if (!pEmbeddable && pFace->Embeddable())
                pEmbeddable = pFace;
            if (!pAny)
                pAny = pFace;
        }
        if (fonts)
            FcFontSetDestroy(fonts);
        FcPatternDestroy(pattern);
        if (!pFound)
            pFound = pEmbeddable ? pEmbeddable : pAny;
    }
    matches.emplace(key, pFound);
    return pFound;
}

const CFontFace& CFontFace::ForChar(char32_t ch, int nWeight, bool bItalic) const
{
    if (Glyph(ch) != 0)
        return *this;
    static std::map<std::tuple<char32_t, int, bool>, const CFontFace*> fallbacks;
    const auto key = std::make_tuple(ch, nWeight, bItalic);
    // The key leaves out the face, since the search does not depend on it. A stored null means
    // nothing was found, and each face that asks then gets itself back.
    if (const auto it = fallbacks.find(key); it != fallbacks.end())
        return it->second ? *it->second : *this;

    const CFontFace* pFound = nullptr;
    FcPattern* pattern = MakePattern("monospace", nWeight, bItalic);
    FcCharSet* charset = FcCharSetCreate();
    FcCharSetAddChar(charset, ch);
    // The character set only influences the order of the sort; fonts without the character can
    // still be listed, hence the coverage check in the loop.
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    FcResult result = FcResultNoMatch;
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    for (int i = 0; fonts && i < fonts->nfont && !pFound; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcCharSet* covered = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &covered) != FcResultMatch || !FcCharSetHasChar(covered, ch))
            continue;
        const std::string file = PatternString(font, FC_FILE);
        const int index = PatternInt(font, FC_INDEX, 0);
        auto& slot = Files()[{file, index}];
        if (!slot)
            slot = Load(file, index, PatternString(font, FC_FAMILY));
        // The file itself has the last word: fontconfig's coverage is not enough if HarfBuzz finds
        // no glyph, since the glyph number drawn comes from HarfBuzz.
        if (slot && slot->Glyph(ch) != 0 && slot->Embeddable())
            pFound = slot.get();
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcCharSetDestroy(charset);
    FcPatternDestroy(pattern);
    fallbacks.emplace(key, pFound);
    return pFound ? *pFound : *this;
}
