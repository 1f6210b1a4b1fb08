/*
 * Turns a face into the values and streams CPdfWriter puts in a PDF. Load opens and vets the face;
 * while pages are drawn, FirstUse numbers each glyph on its first use, filling three tables that
 * the rest reads. At the end of the job the name, widths, code maps and font program are derived
 * from those tables. They agree with one another only if no glyph is added between the calls, so
 * all of them belong after the last page. HarfBuzz works in font units here, and m_emScale turns
 * these into 1/1000 em.
 */
#include "PdfFont.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>

#include "PdfBuffer.h"
#include "../drawing/FaceOutlines.h"

namespace {

// Tables a PDF reader never looks at in an embedded font: layout (the
// pages are already laid out), kerning, device and hinting data, vertical
// metrics (the text is horizontal), signatures.
constexpr const char* kDroppedTables[] = {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "kerx", "morx",
                                          "mort", "hdmx", "VDMX", "LTSH", "gasp", "DSIG", "vhea", "vmtx", "VORG",
                                          "PCLT", "EBDT", "EBLC", "EBSC", "CBDT", "CBLC", "sbix", "SVG ", "COLR",
                                          "CPAL", "STAT", "meta", "feat", "prop"};

// The bytes of one table of the face; empty when it has none.
struct TABLE {
    hb_blob_t* pBlob;
    const BYTE* pData;
    unsigned nLength;

    // The face hands back an empty blob for a table it lacks, so nLength is 0 and the readers
    // below return 0.
    TABLE(hb_face_t* pFace, const char* tag)
        : pBlob(hb_face_reference_table(pFace, hb_tag_from_string(tag, 4)))
    {
        pData = reinterpret_cast<const BYTE*>(hb_blob_get_data(pBlob, &nLength));
    }
    // Drops the reference taken in the constructor; pData points into the blob and is dead after
    // this.
    ~TABLE() { hb_blob_destroy(pBlob); }
    TABLE(const TABLE&) = delete;
    TABLE& operator=(const TABLE&) = delete;

    long Int16(unsigned nOffset) const
    {
        if (nOffset + 2 > nLength)
            return 0;
        // The cast restores the sign of a big-endian 16-bit value: FF 38 reads as -200, not 65336.
        return static_cast<std::int16_t>((pData[nOffset] << 8) | pData[nOffset + 1]);
    }
    unsigned long UInt32(unsigned nOffset) const
    {
        if (nOffset + 4 > nLength)
            return 0;
        return (static_cast<unsigned long>(pData[nOffset]) << 24) | (pData[nOffset + 1] << 16) |
               (pData[nOffset + 2] << 8) | pData[nOffset + 3];
    }
};

// A character as UTF-16BE hex digits; FALSE for what is no character.
BOOL AppendUtf16(std::string& out, char32_t ch)
{
    // Surrogates and values past U+10FFFF have no UTF-16 form, and 0 means that no character is
    // known; out is left untouched.
    if (ch == 0 || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return FALSE;
    PdfAppendUtf16Hex(out, ch);
    return TRUE;
}

std::string Fixed(double v, int nDecimals)
{
    char buf[PDF_MAX_NUMBER];
    return std::string(buf, PdfFormatFixed(buf, v, nDecimals));
}

// A CMap program: its head (name, character collection, type), the one-byte
// codespace, and the mappings in sections of at most 100 as CMaps allow.
std::string CMapProgram(std::string_view head, const std::vector<std::string>& entries, std::string_view kind)
{
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n";
    cmap += head;
    cmap += "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    // A full resource of 256 entries gives sections of 100, 100 and 56; with no entries no section
    // is written at all.
    for (size_t i = 0; i < entries.size(); i += 100) {
        const size_t n = std::min<size_t>(100, entries.size() - i);
        cmap += std::to_string(n) + " begin" + std::string(kind) + "\n";
        for (size_t k = i; k < i + n; ++k)
            cmap += entries[k];
        cmap += "end" + std::string(kind) + "\n";
    }
    cmap +=
        "endcmap\n"
        "CMapName currentdict /CMap defineresource pop\n"
        "end\n"
        "end\n";
    return cmap;
}

// "<XX> " of a one-byte code.
std::string Code(size_t nCode)
{
    // The mask turns a glyph's job-wide number into its code within its resource: number 300
    // becomes 0x2C, the 44 that ShowGlyphs gets from 300 % 256.
    const char* hex = g_pdfHex.pairs[nCode & 0xFF];
    return std::string("<") + hex[0] + hex[1] + "> ";
}

} // namespace

std::unique_ptr<CPdfFont> CPdfFont::Load(const std::string& strFile, int nFaceIndex)
{
    if (nFaceIndex < 0)
        return nullptr;
    hb_blob_t* pBlob = hb_blob_create_from_file_or_fail(strFile.c_str());
    if (!pBlob)
        return nullptr;
    std::unique_ptr<CPdfFont> font(new CPdfFont);
    font->m_pBlob = pBlob;
    // The blob already belongs to font, so this and the later early returns free whatever was
    // created so far through the destructor.
    if (static_cast<unsigned>(nFaceIndex) >= hb_face_count(pBlob))
        return nullptr;
    font->m_strFile = strFile;
    font->m_nFaceIndex = nFaceIndex;
    font->m_pFace = hb_face_create(pBlob, static_cast<unsigned>(nFaceIndex));
    font->m_pFont = hb_font_create(font->m_pFace);
    const unsigned nGlyphs = hb_face_get_glyph_count(font->m_pFace);
    const unsigned upem = hb_face_get_upem(font->m_pFace);
    // Glyph ids must fit the two-byte CIDs of an Identity mapping, hence at most 65536 glyphs; an
    // em of 0 would make the scale below a division by zero.
    if (nGlyphs == 0 || nGlyphs > 0x10000 || upem == 0)
        return nullptr;
    if (!AfxFaceIsEmbeddable(font->m_pFace))
        return nullptr;
    font->m_bCff = !AfxFaceHasTrueTypeOutlines(font->m_pFace);
    // With 2048 units per em the scale is 0.48828125, so an advance of 1024 becomes 500.
    font->m_emScale = 1000.0 / upem;
    font->m_number.assign(nGlyphs, kUnused);
    font->m_text.assign(nGlyphs, 0);
    return font;
}

CPdfFont::~CPdfFont()
{
    // Reverse order of creation. HarfBuzz ignores a null pointer here, which a Load that stopped
    // early relies on.
    hb_font_destroy(m_pFont);
    hb_face_destroy(m_pFace);
    hb_blob_destroy(m_pBlob);
}

UINT CPdfFont::GlyphIndex(char32_t ch) const
{
    hb_codepoint_t glyph = 0;
    // A glyph id beyond the tables counts as missing, so that a result can go to Use, which
    // indexes without a check.
    if (!hb_font_get_nominal_glyph(m_pFont, static_cast<hb_codepoint_t>(ch), &glyph) || glyph >= m_number.size())
        return 0;
    return glyph;
}

double CPdfFont::Advance(UINT nGlyph) const
{
    // ShowGlyphs also replaces an id out of range by glyph 0, so the width measured is that of the
    // glyph drawn.
    if (nGlyph >= m_number.size())
        nGlyph = 0;
    return hb_font_get_glyph_h_advance(m_pFont, nGlyph) * m_emScale;
}

std::string CPdfFont::SubsetName() const
{
    char name[128];
    // In: the room in name; out: the length written. A longer name is cut to fit.
    unsigned len = sizeof name;
    hb_ot_name_get_utf8(m_pFace, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &len, name);
    std::string base;
    for (unsigned i = 0; i < len && name[i]; ++i) {
        const char ch = name[i];
        // Regular characters of a PDF name that need no # escape.
        if (ch > ' ' && ch < 127 && std::string_view("()<>[]{}/%#").find(ch) == std::string_view::npos)
            base += ch;
    }
    if (base.empty())
        base = "Font";

    // The tag tells subsets of one face apart: a hash of what was kept.
    std::uint32_t hash = 2166136261u;
    // Folds a value into the hash one byte at a time, lowest first; the unsigned product wraps at
    // 2^32.
    auto mix = [&hash](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            hash = (hash ^ ((v >> (8 * i)) & 0xFF)) * 16777619u;
        }
    };
    mix(static_cast<std::uint32_t>(m_nFaceIndex));
    for (char ch : base)
        mix(static_cast<unsigned char>(ch));
    // The name depends on the glyphs used so far: one more glyph would change the tag, and the
    // font dictionaries and CMap names would no longer match.
    for (size_t g = 0; g < m_number.size(); ++g)
        if (Used(g))
            mix(static_cast<std::uint32_t>(g));
    std::string tag(6, 'A');
    // Six base-26 digits, lowest first: a hash of 27 gives BBAAAA.
    for (char& ch : tag) {
        ch = static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag + "+" + base;
}

UINT CPdfFont::FirstUse(UINT nGlyph, char32_t ch)
{
    // The number is the size before the push, so m_order[m_number[g]] == g holds for every used
    // glyph. Only a first use gets here, through Use; a second call would number the glyph twice.
    const UINT nNumber = static_cast<UINT>(m_order.size());
    m_number[nGlyph] = nNumber;
    m_order.push_back(nGlyph);
    m_text[nGlyph] = ch;
    return nNumber;
}

PDFFONTMETRICS CPdfFont::Metrics() const
{
    PDFFONTMETRICS m;
    hb_position_t ascender = 0, descender = 0, capHeight = 0;
    hb_ot_metrics_get_position(m_pFont, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascender);
    hb_ot_metrics_get_position(m_pFont, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descender);
    if (!hb_ot_metrics_get_position(m_pFont, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight) || capHeight <= 0) {
        // Older OS/2 tables have no cap height (or leave it 0): the H says it.
        hb_glyph_extents_t extents{};
        // The top of the H above the baseline; without an H the ascender has to serve.
        if (const UINT h = GlyphIndex(U'H'); h != 0 && hb_font_get_glyph_extents(m_pFont, h, &extents))
            capHeight = extents.y_bearing;
        else
            capHeight = ascender;
    }
    m.ascent = ascender * m_emScale;
    m.descent = descender * m_emScale;
    m.capHeight = capHeight * m_emScale;

    const TABLE head(m_pFace, "head");
    // The box is four signed 16-bit values at offsets 36, 38, 40 and 42 of head: xMin, yMin, xMax,
    // yMax, the order /FontBBox wants.
    for (int i = 0; i < 4; ++i)
        m.bbox[i] = head.Int16(36 + 2 * static_cast<unsigned>(i)) * m_emScale;

    m.italicAngle = hb_style_get_value(m_pFont, HB_STYLE_TAG_SLANT_ANGLE);
    const BOOL bItalic = m.italicAngle != 0 || hb_style_get_value(m_pFont, HB_STYLE_TAG_ITALIC) > 0;
    // isFixedPitch lies at offset 12 of post; a missing table reads as proportional. In the flags
    // below 1 is fixed pitch, 4 symbolic and 64 italic, so an upright monospaced face gets 5.
    const BOOL bFixed = TABLE(m_pFace, "post").UInt32(12) != 0;
    // Symbolic: the glyphs are reached by id, not through a standard encoding.
    m.nFlags = (bFixed ? 1 : 0) | 4 | (bItalic ? 64 : 0);
    // The usual estimate of the vertical stem from the weight class.
    const double weight = hb_style_get_value(m_pFont, HB_STYLE_TAG_WEIGHT) / 65.0;
    // Weight 400 gives 50 + 6.15² = 88, weight 700 gives 166.
    m.nStemV = static_cast<int>(std::lround(50 + weight * weight));
    return m;
}

double CPdfFont::DefaultWidth() const
{
    std::map<hb_position_t, size_t> counts;
    for (size_t g = 0; g < m_number.size(); ++g)
        if (Used(g))
            ++counts[hb_font_get_glyph_h_advance(m_pFont, static_cast<hb_codepoint_t>(g))];
    hb_position_t best = 0;
    size_t nBest = 0;
    // The commonest advance wins. The map runs in ascending order and the comparison is strict, so
    // of two equally common advances the smaller is kept.
    for (const auto& [advance, n] : counts)
        if (n > nBest) {
            best = advance;
            nBest = n;
        }
    // 1000 is also what a PDF assumes when /DW is absent.
    return nBest ? best * m_emScale : 1000.0;
}

std::string CPdfFont::Widths() const
{
    // Each run of consecutive glyph ids as "first last w" where the widths
    // are the same (a monospaced face: nearly always), else "first [w w ...]".
    std::string w = "[";
    // Glyphs 3 to 5 of width 600, 6 of 500, and 7 and 8 of 450 come out as "3 5 600", "6 [500]"
    // and "7 8 450".
    size_t g = 0;
    while (g < m_number.size()) {
        if (!Used(g)) {
            ++g;
            continue;
        }
        // Widths are compared as formatted text, so advances that differ only past the third
        // decimal still share a run.
        const std::string width = Fixed(Advance(static_cast<UINT>(g)), 3);
        size_t last = g;
        while (last + 1 < m_number.size() && Used(last + 1) && Fixed(Advance(static_cast<UINT>(last + 1)), 3) == width)
            ++last;
        if (last > g) {
            w += std::to_string(g) + " " + std::to_string(last) + " " + width + "\n";
            g = last + 1;
            continue;
        }
        // Glyphs whose neighbour differs: listed one by one up to the next
        // two of the same width.
        w += std::to_string(g) + " [" + width;
        // An unused glyph must end the list, because a list gives its widths to consecutive ids
        // from the first one on.
        for (++g; g < m_number.size() && Used(g); ++g) {
            const std::string next = Fixed(Advance(static_cast<UINT>(g)), 3);
            // Leaves g on the first glyph of the pair, where the outer loop starts a run.
            if (g + 1 < m_number.size() && Used(g + 1) && Fixed(Advance(static_cast<UINT>(g + 1)), 3) == next)
                break;
            w += " " + next;
        }
        w += "]\n";
    }
    w += "]";
    return w;
}

std::string CPdfFont::CodeMapName(UINT nResource) const
{
    return SubsetName() + "-" + std::to_string(nResource);
}

std::string CPdfFont::CodeMap(UINT nResource) const
{
    std::vector<std::string> entries;
    // Resource 1 covers numbers 256 to 511. The last resource may be partly filled; the loop then
    // stops at the end of m_order.
    const size_t nFirst = static_cast<size_t>(nResource) * PDF_CODES_PER_FONT;
    for (size_t n = nFirst; n < m_order.size() && n < nFirst + PDF_CODES_PER_FONT; ++n)
        entries.push_back(Code(n) + std::to_string(m_order[n]) + "\n");
    const std::string head = "/CIDSystemInfo 3 dict dup begin\n"
                             "/Registry (Adobe) def\n/Ordering (Identity) def\n/Supplement 0 def\n"
                             "end def\n"
                             "/CMapName /" +
                             CodeMapName(nResource) +
                             " def\n"
                             "/CMapType 1 def\n";
    return CMapProgram(head, entries, "cidchar");
}

std::string CPdfFont::ToUnicode(UINT nResource) const
{
    std::vector<std::string> entries;
    const size_t nFirst = static_cast<size_t>(nResource) * PDF_CODES_PER_FONT;
    for (size_t n = nFirst; n < m_order.size() && n < nFirst + PDF_CODES_PER_FONT; ++n) {
        // .notdef stands for whatever a font lacked: it gets no text.
        const UINT nGlyph = m_order[n];
        std::string entry = Code(n) + "<";
        // The half-built entry is dropped before it reaches the list, so the code simply has no
        // mapping.
        if (nGlyph == 0 || !AppendUtf16(entry, m_text[nGlyph]))
            continue;
        entry += ">\n";
        entries.push_back(std::move(entry));
    }
    return CMapProgram("/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n"
                       "/CMapType 2 def\n",
                       entries, "bfchar");
}

std::string CPdfFont::Subset() const
{
    hb_subset_input_t* pInput = hb_subset_input_create_or_fail();
    if (!pInput)
        return {};
    // The set belongs to pInput and goes with it; it is filled in place and not destroyed here.
    hb_set_t* pGlyphs = hb_subset_input_glyph_set(pInput);
    for (size_t g = 0; g < m_number.size(); ++g)
        if (Used(g))
            hb_set_add(pGlyphs, static_cast<hb_codepoint_t>(g));
    hb_set_t* pDrop = hb_subset_input_set(pInput, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : kDroppedTables)
        hb_set_add(pDrop, hb_tag_from_string(tag, 4));
    // Keeping the ids is what lets /W, the code maps and /CIDToGIDMap/Identity use the original
    // glyph ids.
    hb_subset_input_set_flags(pInput, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_face_t* pSubset = hb_subset_or_fail(m_pFace, pInput);
    hb_subset_input_destroy(pInput);
    if (!pSubset)
        return {};
    hb_blob_t* pBlob = hb_face_reference_blob(pSubset);
    unsigned len = 0;
    const char* pData = hb_blob_get_data(pBlob, &len);
    // Copies the bytes, since the blob that owns them is released next.
    std::string program(pData ? pData : "", pData ? len : 0);
    hb_blob_destroy(pBlob);
    hb_face_destroy(pSubset);
    return program;
}
