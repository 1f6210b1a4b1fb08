// Font files as fontconfig chooses them for a face name, weight and slant,
// with the metrics and character map read from the file itself (HarfBuzz).
// Every device draws from these same files: the screen, the preview and the
// printed page agree glyph for glyph. Qt-free.
#pragma once

#include <memory>
#include <string>

class CFontFace {
public:
    ~CFontFace();
    CFontFace(const CFontFace&) = delete;
    CFontFace& operator=(const CFontFace&) = delete;

    const std::string& File() const { return m_strFile; }
    int Index() const { return m_nIndex; }
    // The family fontconfig names the file by.
    const std::string& Family() const { return m_strFamily; }

    // Metrics in font units: the cell's ascent and descent as a Windows
    // font reports them (both positive), the advance of the face's
    // characters, the widest advance, and the underline.
    int UnitsPerEm() const { return m_nUnitsPerEm; }
    int Ascent() const { return m_nAscent; }
    int Descent() const { return m_nDescent; }
    int Advance() const { return m_nAdvance; }
    int MaxAdvance() const { return m_nMaxAdvance; }
    int UnderlinePosition() const { return m_nUnderlinePosition; } // below the baseline: positive
    int UnderlineThickness() const { return m_nUnderlineThickness; }
    bool FixedPitch() const { return m_bFixedPitch; }
    // Whether a printer's PDF can hold the face (TrueType or CFF outlines).
    bool Embeddable() const { return m_bEmbeddable; }

    // The glyph that shows a character; 0 when the face has none.
    unsigned Glyph(char32_t ch) const;
    // The blank's glyph, asked for at every gap between words.
    unsigned BlankGlyph() const { return m_nBlank; }
    int GlyphAdvance(unsigned nGlyph) const;

    // The face fontconfig gives for this name, weight (100 to 900) and slant.
    // A face it cannot find, a proportional one in its place, or one that a
    // PDF cannot hold (bitmaps alone, CFF2) gives way to a monospaced face,
    // so that every character keeps its cell and is printed as it is shown.
    // A face no PDF can hold is given only when the machine has no other
    // (printing then fails with a message); null only when it has no usable
    // font at all.
    static const CFontFace* Match(const std::string& strName, int nWeight, bool bItalic);
    // A face for a character this one lacks (box drawing, say): a monospaced
    // face of this weight and slant that has it and that a PDF can hold,
    // else this face.
    const CFontFace& ForChar(char32_t ch, int nWeight, bool bItalic) const;

private:
    struct HarfBuzz;
    CFontFace() = default;
    static std::unique_ptr<CFontFace> Load(const std::string& strFile, int nIndex, const std::string& strFamily);

    std::string m_strFile;
    int m_nIndex = 0;
    std::string m_strFamily;
    int m_nUnitsPerEm = 1000;
    int m_nAscent = 0;
    int m_nDescent = 0;
    int m_nAdvance = 0;
    int m_nMaxAdvance = 0;
    int m_nUnderlinePosition = 0;
    int m_nUnderlineThickness = 0;
    bool m_bFixedPitch = true;
    bool m_bEmbeddable = false;
    unsigned m_nBlank = 0;
    std::unique_ptr<HarfBuzz> m_pHb;
};
