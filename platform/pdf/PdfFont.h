// A font file as the PDF writer embeds it: loaded with HarfBuzz, the glyphs
// a job uses and the characters they stand for collected while pages are
// written, and at the end of the job a subset of those glyphs (glyph ids kept,
// so the pages written before stay valid) with the dictionaries' values.
//
// Pages show one byte per glyph: the glyphs get numbers in the order the job
// first uses them, and each block of 256 of them is a font resource of its
// own whose codes are the numbers' low bytes (PDF_CODES_PER_FONT).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../system/Types.h"

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

// The codes of one font resource: one byte each.
inline constexpr UINT PDF_CODES_PER_FONT = 256;

// What a font descriptor says of the face, in 1/1000 em.
struct PDFFONTMETRICS {
    double ascent = 0, descent = 0, capHeight = 0;
    double bbox[4] = {0, 0, 0, 0};
    double italicAngle = 0;
    int nFlags = 0;
    int nStemV = 0;
};

class CPdfFont {
public:
    // Null when the file cannot be read, has no such face, or its outlines
    // are neither TrueType nor CFF.
    static std::unique_ptr<CPdfFont> Load(const std::string& strFile, int nFaceIndex);
    ~CPdfFont();
    CPdfFont(const CPdfFont&) = delete;
    CPdfFont& operator=(const CPdfFont&) = delete;

    const std::string& File() const { return m_strFile; }
    int FaceIndex() const { return m_nFaceIndex; }
    // CFF outlines (embedded as OpenType, a CIDFontType0) rather than TrueType.
    BOOL IsCff() const { return m_bCff; }
    UINT GlyphCount() const { return static_cast<UINT>(m_number.size()); }

    // The font's own glyph for a character (its cmap), 0 when it has none.
    UINT GlyphIndex(char32_t ch) const;
    // A glyph's advance in 1/1000 em, as the PDF's widths say it.
    double Advance(UINT nGlyph) const;

    // Marks a glyph (below GlyphCount) as drawn, standing for the character
    // ch (0: none known), and returns its number: the n-th glyph the job
    // used is n - 1. The first character seen for a glyph is its text.
    UINT Use(UINT nGlyph, char32_t ch)
    {
        const UINT nNumber = m_number[nGlyph];
        return nNumber != kUnused ? nNumber : FirstUse(nGlyph, ch);
    }
    BOOL AnyUsed() const { return !m_order.empty(); }

    // The face's PostScript name, reduced to characters a PDF name can hold,
    // with the six-letter subset tag in front.
    std::string SubsetName() const;
    PDFFONTMETRICS Metrics() const;
    // The value of the CIDFont's /DW and /W entries for the glyphs used.
    double DefaultWidth() const;
    std::string Widths() const;
    // The one-byte CMap of a font resource (its codes to glyph ids, which are
    // the CIDs) and its name, and the ToUnicode CMap of the same codes.
    std::string CodeMapName(UINT nResource) const;
    std::string CodeMap(UINT nResource) const;
    std::string ToUnicode(UINT nResource) const;
    // The font program with only the glyphs used (and .notdef), hinting
    // and layout tables dropped, glyph ids unchanged. Empty when HarfBuzz
    // could not make it.
    std::string Subset() const;

private:
    CPdfFont() = default;

    std::string m_strFile;
    int m_nFaceIndex = 0;
    BOOL m_bCff = FALSE;
    hb_blob_t* m_pBlob = nullptr;
    hb_face_t* m_pFace = nullptr;
    hb_font_t* m_pFont = nullptr;
    double m_emScale = 1; // 1000 / units per em
    static constexpr UINT kUnused = ~0u;
    BOOL Used(size_t nGlyph) const { return m_number[nGlyph] != kUnused; }
    UINT FirstUse(UINT nGlyph, char32_t ch);

    std::vector<UINT> m_number;    // per glyph id: its number, or kUnused
    std::vector<UINT> m_order;     // the glyph ids used, by number
    std::vector<char32_t> m_text;  // per glyph id
};
