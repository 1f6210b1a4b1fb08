#include "PdfWriter.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "PdfFont.h"
#include "../system/Processors.h"
#include "../system/SystemError.h"

namespace {

// Objects whose numbers are known before anything is written: the pages
// and the shared resources are referenced by every page and written last.
constexpr int kCatalog = 1;
constexpr int kPages = 2;
constexpr int kResources = 3;
constexpr int kInfo = 4;

// The most indirect objects a PDF reader need take (PDF 1.7's own limit).
// A report's pages need two objects each in the first copy and one in each
// further copy: at most twice PDF_MAX_PAGES, well within it; so every object
// number is an int.
constexpr int kMaxObjects = 8388607;
static_assert(kInfo + 2LL * PDF_MAX_PAGES < kMaxObjects && kMaxObjects < INT_MAX);

// The cross-reference table gives each object's offset in ten digits.
constexpr std::uint64_t kMaxOffset = 9999999999ull;
static_assert(kMaxOffset <= CPdfObjectOffsets::MAX_OFFSET);
const char* const kTooLarge = "the file passes the 10 GB that its cross-reference table can address";

// The long loops at the end ask the cancel check once per this many objects.
constexpr std::uint64_t kCancelEvery = 4096;

// Page content is most of a long job and compressing it most of the
// writer's time. On a report, level 3 is about a seventh slower than level 1
// and a sixth smaller; level 6 is nearly three times slower for another
// sixth. Fonts and images are written once and get the usual level.
constexpr int kPageLevel = 3;
constexpr int kOnceLevel = 6;

// Output is handed to the sink in pieces of about this size, and at the end
// of every page; a buffer that a big object grew past kKeepCapacity is given
// back once written.
constexpr size_t kFlushSize = 256 * 1024;
constexpr size_t kKeepCapacity = 4 * 1024 * 1024;

// Coordinates to 1/1000 point; sizes and scales finer, since a run's error
// grows with its length.
constexpr int kCoordDecimals = 3;
constexpr int kScaleDecimals = 5;

// "r g b" of a colour component 0..255 (as 0..1, three decimals).
struct COMPONENT {
    char text[8];
    BYTE nLength;
};

const std::array<COMPONENT, 256>& Components()
{
    static const std::array<COMPONENT, 256> table = [] {
        std::array<COMPONENT, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<size_t>(i)].nLength =
                static_cast<BYTE>(PdfFormatFixed(t[static_cast<size_t>(i)].text, i / 255.0, 3) - t[static_cast<size_t>(i)].text);
        return t;
    }();
    return table;
}

char* Copy(char* p, std::string_view s)
{
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
}

// "N 0 obj" and its line end.
char* FormatObjectHeader(char* p, int nObject)
{
    return Copy(PdfFormatInt(p, nObject), " 0 obj\n");
}

// "101 pages", "1 copy".
std::string Counted(long long n, const char* pszOne, const char* pszMany)
{
    return std::to_string(n) + " " + (n == 1 ? pszOne : pszMany);
}

char* FormatColor(char* p, COLORREF color, std::string_view op)
{
    const auto& table = Components();
    for (int shift = 0; shift <= 16; shift += 8) {
        const COMPONENT& c = table[(color >> shift) & 0xFF];
        p = Copy(p, std::string_view(c.text, c.nLength));
        *p++ = ' ';
    }
    return Copy(p, op);
}

// A PDF text string: printable ASCII as it is (escaped), anything else as
// UTF-16BE with its byte order mark. Bytes that are not UTF-8 become U+FFFD.
std::string TextString(const std::string& utf8)
{
    std::u32string chars;
    for (size_t i = 0; i < utf8.size();) {
        const BYTE b = static_cast<BYTE>(utf8[i]);
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t ch = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        BOOL bValid = len != 0 && i + static_cast<size_t>(len) <= utf8.size();
        for (int k = 1; bValid && k < len; ++k) {
            const BYTE c = static_cast<BYTE>(utf8[i + static_cast<size_t>(k)]);
            bValid = (c & 0xC0) == 0x80;
            ch = (ch << 6) | (c & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!bValid || ch < kMin[len] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
            chars += U'\uFFFD';
            ++i;
        } else {
            chars += ch;
            i += static_cast<size_t>(len);
        }
    }
    BOOL bAscii = TRUE;
    for (char32_t ch : chars)
        bAscii = bAscii && ch >= 0x20 && ch < 0x7F;
    if (bAscii) {
        std::string s = "(";
        for (char32_t ch : chars) {
            if (ch == '(' || ch == ')' || ch == '\\')
                s += '\\';
            s += static_cast<char>(ch);
        }
        return s + ")";
    }
    std::string s = "<FEFF";
    for (char32_t ch : chars)
        PdfAppendUtf16Hex(s, ch);
    return s + ">";
}

// D:YYYYMMDDHHmmSS+HH'mm' in local time.
std::string DateString(time_t t)
{
    tm local{};
    if (!localtime_r(&t, &local))
        return "(D:19700101000000+00'00')";
    const long offset = local.tm_gmtoff / 60;
    const long absOffset = offset < 0 ? -offset : offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "(D:%04d%02d%02d%02d%02d%02d%c%02ld'%02ld')", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  absOffset / 60 % 100, absOffset % 60);
    return buf;
}

} // namespace

CPdfWriter::CPdfWriter(CJobSink& sink, int nThreads)
    : m_sink(sink), m_nThreads(nThreads > 0 ? nThreads : AfxProcessorsAvailable())
{
}

CPdfWriter::~CPdfWriter() = default;

size_t CPdfWriter::BufferedBytes() const
{
    return m_content.Size() + m_out.Size() + (m_pPages ? m_pPages->HeldBytes() : 0);
}

void CPdfWriter::Fail(const std::string& strReason)
{
    // The sink has said why its write failed; every other failure is the
    // writer's own to tell.
    if (!strReason.empty())
        AfxSetLastError(ERROR_PRINT_SYSTEM, "The PDF could not be written: " + strReason);
    m_bFailed = TRUE;
    m_bInPage = FALSE;
    m_content.Release();
    m_out.Release();
}

int CPdfWriter::NewObject()
{
    if (m_offsets.Count() >= kMaxObjects) {
        Fail("it would hold more than " + std::to_string(kMaxObjects) + " objects");
        return 0;
    }
    return m_offsets.Add();
}

void CPdfWriter::BeginObject(int nObject)
{
    if (m_out.Size() >= kFlushSize)
        Flush();
    if (m_bFailed)
        return;
    const std::uint64_t at = m_nWritten + m_out.Size();
    // Past this no object could be found again: stop before writing it.
    if (at > kMaxOffset) {
        Fail(kTooLarge);
        return;
    }
    m_offsets.Set(nObject, at);
    m_out.Commit(FormatObjectHeader(m_out.Reserve(PDF_MAX_NUMBER + 8), nObject));
}

BOOL CPdfWriter::CheckPageCount(long long nPages, long long nCopies)
{
    if (nPages * nCopies <= PDF_MAX_PAGES)
        return TRUE;
    Fail("it would hold more than " + std::to_string(PDF_MAX_PAGES) + " pages (" + Counted(nPages, "page", "pages") +
         " x " + Counted(nCopies, "copy", "copies") + ")");
    return FALSE;
}

BOOL CPdfWriter::KeepGoing(std::uint64_t nDone)
{
    if (m_bFailed)
        return FALSE;
    if (nDone % kCancelEvery != 0 || !m_cancelled || !m_cancelled())
        return TRUE;
    Fail("the job was abandoned");
    return FALSE;
}

void CPdfWriter::Flush()
{
    if (m_bFailed || m_out.Size() == 0)
        return;
    if (!m_sink.Write(m_out.Data(), m_out.Size())) {
        Fail({});
        return;
    }
    m_nWritten += m_out.Size();
    m_out.Clear();
    if (m_out.Capacity() > kKeepCapacity)
        m_out.Release();
}

BOOL CPdfWriter::StartDeflate(int nLevel)
{
    if (m_bFailed)
        return FALSE;
    if (!m_pDeflater->Reset(nLevel)) {
        Fail(m_pDeflater->Failure());
        return FALSE;
    }
    return TRUE;
}

void CPdfWriter::WriteStream(int nObject, std::string_view dict, const void* pData, size_t nBytes, int nLevel)
{
    if (!StartDeflate(nLevel))
        return;
    BeginObject(nObject);
    m_out.Append("<<");
    m_out.Append(dict);
    m_out.Append("/Filter/FlateDecode/Length ");
    // The length is known once the data is compressed: room is kept for it.
    const size_t nLengthAt = m_out.Size();
    m_out.Append("          >>\nstream\n");
    const size_t nStart = m_out.Size();
    if (!m_pDeflater->Deflate(pData, nBytes, TRUE, m_out)) {
        Fail(m_pDeflater->Failure());
        return;
    }
    const size_t nLength = m_out.Size() - nStart;
    if (nLength > 9999999999ull) {
        Fail("a stream of " + std::to_string(nLength) + " bytes is longer than its length field can say");
        return;
    }
    PdfFormatInt(m_out.Data() + nLengthAt, static_cast<long long>(nLength));
    m_out.Append("\nendstream\nendobj\n");
}

void CPdfWriter::WriteImageRows(int nObject, std::string_view dict, const PDFIMAGE& image, size_t nRowBytes)
{
    if (!StartDeflate(kOnceLevel))
        return;
    const int nLengthObject = NewObject();
    BeginObject(nObject);
    m_out.Append("<<");
    m_out.Append(dict);
    m_out.Append("/Filter/FlateDecode/Length ");
    m_out.AppendInt(nLengthObject);
    m_out.Append(" 0 R>>\nstream\n");
    std::vector<BYTE> row(image.readRow ? nRowBytes : 0);
    std::uint64_t nLength = 0;
    const auto nRows = static_cast<size_t>(image.nHeight);
    for (size_t y = 0; y < nRows; ++y) {
        const BYTE* pRow = image.pRows ? image.pRows + y * image.nStride : row.data();
        if (!image.pRows)
            image.readRow(static_cast<int>(y), row.data());
        const size_t nBefore = m_out.Size();
        if (!m_pDeflater->Deflate(pRow, nRowBytes, y + 1 == nRows, m_out)) {
            Fail(m_pDeflater->Failure());
            return;
        }
        nLength += m_out.Size() - nBefore;
        if (m_out.Size() >= kFlushSize)
            Flush();
        if (m_bFailed)
            return;
    }
    m_out.Append("\nendstream\nendobj\n");
    BeginObject(nLengthObject);
    m_out.AppendInt(static_cast<long long>(nLength));
    m_out.Append("\nendobj\n");
}

BOOL CPdfWriter::Begin(const PDFINFO& info)
{
    if (m_bBegun || m_bFailed)
        return FALSE;
    m_bBegun = TRUE;
    m_pDeflater = std::make_unique<CPdfDeflater>(kOnceLevel);
    if (!m_pDeflater->Ready()) {
        Fail(m_pDeflater->Failure());
        return FALSE;
    }
    m_pPages = std::make_unique<CPdfPageCompressor>(kPageLevel, m_nThreads > 1);
    while (m_offsets.Count() <= kInfo)
        m_offsets.Add();

    // A comment of high bytes marks the file as binary for transfer programs.
    m_out.Append("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    // A printer's fit-to-page would shrink the character grid off the form.
    BeginObject(kCatalog);
    m_out.Append("<</Type/Catalog/Pages 2 0 R/ViewerPreferences<</PrintScaling/None>>>>\nendobj\n");
    BeginObject(kInfo);
    m_out.Append("<</Title ");
    m_out.Append(TextString(info.strTitle));
    m_out.Append("/Producer ");
    m_out.Append(TextString(info.strProducer));
    m_out.Append("/CreationDate ");
    m_out.Append(DateString(info.creation ? info.creation : time(nullptr)));
    m_out.Append(">>\nendobj\n");
    Flush();
    return !m_bFailed;
}

int CPdfWriter::AddFont(const std::string& strFile, int nFaceIndex)
{
    if (m_bFailed || m_bEnded)
        return -1;
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i]->File() == strFile && m_fonts[i]->FaceIndex() == nFaceIndex)
            return static_cast<int>(i);
    std::unique_ptr<CPdfFont> font = CPdfFont::Load(strFile, nFaceIndex);
    if (!font)
        return -1;
    m_fonts.push_back(std::move(font));
    m_fontResources.emplace_back();
    return static_cast<int>(m_fonts.size() - 1);
}

UINT CPdfWriter::GlyphIndex(int nFont, char32_t ch) const
{
    if (nFont < 0 || static_cast<size_t>(nFont) >= m_fonts.size())
        return 0;
    return m_fonts[static_cast<size_t>(nFont)]->GlyphIndex(ch);
}

double CPdfWriter::GlyphAdvance(int nFont, UINT nGlyph) const
{
    if (nFont < 0 || static_cast<size_t>(nFont) >= m_fonts.size())
        return 0;
    return m_fonts[static_cast<size_t>(nFont)]->Advance(nGlyph);
}

int CPdfWriter::AddImage(const PDFIMAGE& image)
{
    if (!m_bBegun || m_bEnded || m_bFailed)
        return -1;
    const int bpc = image.nBitsPerComponent;
    const int nComponents = image.space == PDFIMAGE::rgb ? 3 : 1;
    if (image.nWidth <= 0 || image.nHeight <= 0 || image.nWidth > PDF_MAX_IMAGE_SIDE || image.nHeight > PDF_MAX_IMAGE_SIDE ||
        !(bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8) || (!image.pRows && !image.readRow))
        return -1;
    const size_t nRowBytes = (static_cast<size_t>(image.nWidth) * static_cast<size_t>(bpc * nComponents) + 7) / 8;
    if (image.pRows && image.nStride < nRowBytes)
        return -1;

    std::string dict = "/Type/XObject/Subtype/Image/Width " + std::to_string(image.nWidth) + "/Height " +
                       std::to_string(image.nHeight) + "/BitsPerComponent " + std::to_string(bpc) + "/ColorSpace";
    switch (image.space) {
    case PDFIMAGE::gray:
        dict += "/DeviceGray";
        break;
    case PDFIMAGE::rgb:
        dict += "/DeviceRGB";
        break;
    case PDFIMAGE::indexed: {
        // Entries past what the depth can index are never used.
        const size_t nEntries = std::min(image.palette.size() / 3, static_cast<size_t>(1) << bpc);
        if (nEntries == 0)
            return -1;
        dict += "[/Indexed/DeviceRGB " + std::to_string(nEntries - 1) + "<";
        char hex[4];
        for (size_t i = 0; i < nEntries * 3; ++i)
            dict.append(hex + 2, PdfFormatGlyph(hex, image.palette[i]));
        dict += ">]";
        break;
    }
    default:
        return -1;
    }
    WritePendingPage();
    const int nObject = NewObject();
    WriteImageRows(nObject, dict, image, nRowBytes);
    Flush();
    if (m_bFailed)
        return -1;
    m_images.push_back(nObject);
    return static_cast<int>(m_images.size() - 1);
}

BOOL CPdfWriter::BeginPage(double cxPt, double cyPt)
{
    if (!m_bBegun || m_bEnded || m_bFailed || m_bInPage)
        return FALSE;
    m_bInPage = TRUE;
    m_cxPage = cxPt;
    m_cyPage = cyPt;
    // A page's content starts from the initial graphics state.
    m_crFill = RGB(0, 0, 0);
    m_nCurFont = -1;
    m_curSize = 0;
    m_curScale = 100;
    m_content.Clear();
    return TRUE;
}

void CPdfWriter::SetFill(COLORREF color)
{
    color &= 0xFFFFFF;
    if (color == m_crFill)
        return;
    m_crFill = color;
    m_content.Commit(FormatColor(m_content.Reserve(64), color, "rg\n"));
}

void CPdfWriter::DrawImage(int nImage, double x, double y, double cx, double cy)
{
    if (!m_bInPage || nImage < 0 || static_cast<size_t>(nImage) >= m_images.size())
        return;
    char* p = m_content.Reserve(6 * PDF_MAX_NUMBER + 64);
    p = Copy(p, "q ");
    p = PdfFormatFixed(p, cx, kCoordDecimals);
    p = Copy(p, " 0 0 ");
    p = PdfFormatFixed(p, cy, kCoordDecimals);
    *p++ = ' ';
    p = FormatPoint(p, x, y + cy);
    p = Copy(p, " cm /Im");
    p = PdfFormatInt(p, nImage + 1);
    p = Copy(p, " Do Q\n");
    m_content.Commit(p);
}

int CPdfWriter::FontResource(int nFont, UINT nBlock)
{
    std::vector<int>& resources = m_fontResources[static_cast<size_t>(nFont)];
    // Numbers are given in order: a new block is the next one.
    if (nBlock == resources.size())
        resources.push_back(m_nFontResources++);
    return resources[nBlock];
}

void CPdfWriter::ShowGlyphs(int nFont, double sizePt, double hScalePercent, double x, double baseline,
                            const PDFGLYPH* pGlyphs, size_t nGlyphs, COLORREF color)
{
    if (!m_bInPage || nFont < 0 || static_cast<size_t>(nFont) >= m_fonts.size() || !pGlyphs || nGlyphs == 0 ||
        nGlyphs > (SIZE_MAX - 1024) / 2)
        return;
    CPdfFont& font = *m_fonts[static_cast<size_t>(nFont)];
    SetFill(color);
    char* p = m_content.Reserve(4 * PDF_MAX_NUMBER + 64);
    p = Copy(p, "BT ");
    // Font, size and scale are graphics state: they hold from one text
    // object to the next and are written when they change.
    if (hScalePercent != m_curScale) {
        p = PdfFormatFixed(p, hScalePercent, kScaleDecimals);
        p = Copy(p, " Tz ");
        m_curScale = hScalePercent;
    }
    p = FormatPoint(p, x, baseline);
    p = Copy(p, " Td ");
    // One string per font resource the glyphs fall in, each going on from
    // where the one before ended: a glyph's width is the same in all.
    const UINT nCount = font.GlyphCount();
    UINT nBlock = ~0u; // the block of glyph numbers of the string being written
    for (size_t i = 0; i < nGlyphs; ++i) {
        UINT nGlyph = pGlyphs[i].nGlyph;
        if (nGlyph >= nCount)
            nGlyph = 0;
        const UINT nNumber = font.Use(nGlyph, pGlyphs[i].chText);
        if (nNumber / PDF_CODES_PER_FONT != nBlock) {
            if (nBlock != ~0u)
                p = Copy(p, ") Tj ");
            m_content.Commit(p);
            nBlock = nNumber / PDF_CODES_PER_FONT;
            const int nResource = FontResource(nFont, nBlock);
            // Two bytes at most for each glyph left, as escapes have.
            p = m_content.Reserve((nGlyphs - i) * 2 + 2 * PDF_MAX_NUMBER + 64);
            if (nResource != m_nCurFont || sizePt != m_curSize) {
                p = Copy(p, "/F");
                p = PdfFormatInt(p, nResource + 1);
                *p++ = ' ';
                p = PdfFormatFixed(p, sizePt, kScaleDecimals);
                p = Copy(p, " Tf ");
                m_nCurFont = nResource;
                m_curSize = sizePt;
            }
            *p++ = '(';
        }
        p = PdfFormatCode(p, static_cast<BYTE>(nNumber % PDF_CODES_PER_FONT));
    }
    p = Copy(p, ") Tj ET\n");
    m_content.Commit(p);
}

char* CPdfWriter::FormatPoint(char* p, double x, double y) const
{
    p = PdfFormatFixed(p, x, kCoordDecimals);
    *p++ = ' ';
    return PdfFormatFixed(p, Y(y), kCoordDecimals);
}

void CPdfWriter::FillRect(double x, double y, double cx, double cy, COLORREF color)
{
    if (!m_bInPage)
        return;
    SetFill(color);
    char* p = m_content.Reserve(4 * PDF_MAX_NUMBER + 16);
    p = FormatPoint(p, x, y + cy);
    *p++ = ' ';
    p = PdfFormatFixed(p, cx, kCoordDecimals);
    *p++ = ' ';
    p = PdfFormatFixed(p, cy, kCoordDecimals);
    p = Copy(p, " re f\n");
    m_content.Commit(p);
}

BOOL CPdfWriter::EndPage()
{
    if (!m_bInPage || m_bFailed)
        return FALSE;
    // A page past the limit is never written, nor the one before it.
    if (!CheckPageCount(m_nPages + 1LL, m_nCopies))
        return FALSE;
    m_bInPage = FALSE;
    WritePendingPage();
    NewObject(); // the contents, right before the page
    const int nPage = NewObject();
    if (m_bFailed)
        return FALSE;
    m_nPendingPage = nPage;
    ++m_nPages;
    PageRun* pRun = m_runs.empty() ? nullptr : &m_runs.back();
    if (pRun && pRun->cx == m_cxPage && pRun->cy == m_cyPage && pRun->nFirstPage + 2LL * pRun->nPages == nPage)
        ++pRun->nPages;
    else
        m_runs.push_back({nPage, 1, m_cxPage, m_cyPage});
    m_pPages->Submit(m_content);
    Flush();
    return !m_bFailed;
}

void CPdfWriter::WritePendingPage()
{
    if (!m_nPendingPage || m_bFailed)
        return;
    const int nPage = m_nPendingPage;
    m_nPendingPage = 0;
    const CPdfBuffer* pCompressed = m_pPages->Take();
    if (!pCompressed) {
        Fail(m_pPages->Failure());
        return;
    }
    BeginObject(nPage - 1);
    m_out.Append("<</Filter/FlateDecode/Length ");
    m_out.AppendInt(static_cast<long long>(pCompressed->Size()));
    m_out.Append(">>\nstream\n");
    m_out.Append(pCompressed->Data(), pCompressed->Size());
    m_out.Append("\nendstream\nendobj\n");
    // The page is the last of the last run.
    BeginObject(nPage);
    m_out.Commit(FormatPage(m_out.Reserve(PAGE_ROOM), nPage - 1, m_runs.back()));
}

char* CPdfWriter::FormatPage(char* p, int nContent, const PageRun& run)
{
    p = Copy(p, "<</Type/Page/Parent 2 0 R/MediaBox[0 0 ");
    p = PdfFormatFixed(p, run.cx, kCoordDecimals);
    *p++ = ' ';
    p = PdfFormatFixed(p, run.cy, kCoordDecimals);
    p = Copy(p, "]/Resources 3 0 R/Contents ");
    p = PdfFormatInt(p, nContent);
    return Copy(p, " 0 R>>\nendobj\n");
}

void CPdfWriter::ForEachCopyPage(int nFirstObject, const std::function<void(int, int, const PageRun&)>& fn)
{
    int nPage = nFirstObject;
    for (int nCopy = 1; nCopy < m_nCopies; ++nCopy)
        for (const PageRun& run : m_runs)
            for (int i = 0; i < run.nPages; ++i, ++nPage) {
                if (!KeepGoing(static_cast<std::uint64_t>(nPage - nFirstObject)))
                    return;
                fn(nPage, run.nFirstPage + 2 * i - 1, run);
            }
}

BOOL CPdfWriter::SetCopies(int nCopies)
{
    if (m_bFailed)
        return FALSE;
    if (m_nPages > 0 || m_bInPage)
        return TRUE;
    if (!CheckPageCount(1, nCopies))
        return FALSE;
    m_nCopies = nCopies < 1 ? 1 : nCopies;
    return TRUE;
}

void CPdfWriter::WriteFonts(std::string& resources)
{
    auto ref = [](int n) { return std::to_string(n) + " 0 R"; };
    std::vector<int> type0(static_cast<size_t>(m_nFontResources)); // each resource's font object
    for (size_t i = 0; i < m_fonts.size() && !m_bFailed; ++i) {
        const CPdfFont& font = *m_fonts[i];
        if (!font.AnyUsed())
            continue;
        const std::string program = font.Subset();
        if (program.empty()) {
            Fail("the subset of the font " + font.File() + " could not be made");
            return;
        }
        const int nCid = NewObject(), nDescriptor = NewObject(), nFile = NewObject();
        std::string name = "/";
        name += font.SubsetName();
        auto num = [](double v) {
            char buf[PDF_MAX_NUMBER];
            return std::string(buf, PdfFormatFixed(buf, v, 3));
        };

        BeginObject(nCid);
        m_out.Append(std::string("<</Type/Font/Subtype/") + (font.IsCff() ? "CIDFontType0" : "CIDFontType2") +
                     "/BaseFont" + name +
                     "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
                     ref(nDescriptor) + "/DW " + num(font.DefaultWidth()) + "/W " + font.Widths() +
                     // A name-keyed CFF font's CIDs are its glyph ids already.
                     (font.IsCff() ? "" : "/CIDToGIDMap/Identity") + ">>\nendobj\n");

        const PDFFONTMETRICS m = font.Metrics();
        BeginObject(nDescriptor);
        m_out.Append("<</Type/FontDescriptor/FontName" + name + "/Flags " + std::to_string(m.nFlags) +
                     "/FontBBox[" + num(m.bbox[0]) + " " + num(m.bbox[1]) + " " + num(m.bbox[2]) + " " +
                     num(m.bbox[3]) + "]/ItalicAngle " + num(m.italicAngle) + "/Ascent " + num(m.ascent) +
                     "/Descent " + num(m.descent) + "/CapHeight " + num(m.capHeight) + "/StemV " +
                     std::to_string(m.nStemV) + (font.IsCff() ? "/FontFile3 " : "/FontFile2 ") + ref(nFile) +
                     ">>\nendobj\n");

        WriteStream(nFile, font.IsCff() ? "/Subtype/OpenType" : "/Length1 " + std::to_string(program.size()),
                    program.data(), program.size(), kOnceLevel);

        // Each resource of the font: its one-byte codes on the one CIDFont.
        const std::vector<int>& blocks = m_fontResources[i];
        for (UINT nBlock = 0; nBlock < blocks.size() && !m_bFailed; ++nBlock) {
            const int nType0 = NewObject(), nEncoding = NewObject(), nToUnicode = NewObject();
            BeginObject(nType0);
            m_out.Append("<</Type/Font/Subtype/Type0/BaseFont" + name + "/Encoding " + ref(nEncoding) +
                         "/DescendantFonts[" + ref(nCid) + "]/ToUnicode " + ref(nToUnicode) + ">>\nendobj\n");
            const std::string codes = font.CodeMap(nBlock);
            WriteStream(nEncoding,
                        "/Type/CMap/CMapName/" + font.CodeMapName(nBlock) +
                            "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>",
                        codes.data(), codes.size(), kOnceLevel);
            const std::string cmap = font.ToUnicode(nBlock);
            WriteStream(nToUnicode, {}, cmap.data(), cmap.size(), kOnceLevel);
            type0[static_cast<size_t>(blocks[nBlock])] = nType0;
        }
    }
    if (m_bFailed)
        return;
    std::string fonts;
    for (size_t r = 0; r < type0.size(); ++r)
        fonts += "/F" + std::to_string(r + 1) + " " + ref(type0[r]);
    if (!fonts.empty())
        resources += "/Font<<" + fonts + ">>";
}

BOOL CPdfWriter::End()
{
    if (!m_bBegun || m_bEnded || m_bFailed)
        return FALSE;
    if (m_bInPage && !EndPage())
        return FALSE;
    m_bEnded = TRUE;
    WritePendingPage();
    Flush();
    if (m_bFailed)
        return FALSE;

    std::string resources = "<<";
    WriteFonts(resources);
    if (m_bFailed)
        return FALSE;
    if (!m_images.empty()) {
        resources += "/XObject<<";
        for (size_t i = 0; i < m_images.size(); ++i)
            resources += "/Im" + std::to_string(i + 1) + " " + std::to_string(m_images[i]) + " 0 R";
        resources += ">>";
    }
    resources += ">>";
    BeginObject(kResources);
    m_out.Append(resources);
    m_out.Append("\nendobj\n");

    // The further copies, collated: page objects of their own on the
    // contents written once, numbered after every object of the first copy
    // and written in one piece, so that where each starts follows from the
    // first one.
    const int nFirstCopyObject = m_offsets.Count();
    const long long nObjects = nFirstCopyObject + (m_nCopies - 1LL) * m_nPages;
    if (nObjects > kMaxObjects) {
        Fail("it would hold more than " + std::to_string(kMaxObjects) + " objects");
        return FALSE;
    }
    const std::uint64_t nCopiesAt = m_nWritten + m_out.Size();
    ForEachCopyPage(nFirstCopyObject, [this](int nPage, int nContent, const PageRun& run) {
        if (m_out.Size() >= kFlushSize)
            Flush();
        char* p = m_out.Reserve(PDF_MAX_NUMBER + 8 + PAGE_ROOM);
        m_out.Commit(FormatPage(FormatObjectHeader(p, nPage), nContent, run));
    });
    if (m_bFailed)
        return FALSE;

    BeginObject(kPages);
    m_out.Append("<</Type/Pages/Kids[");
    std::uint64_t nKid = 0;
    auto kid = [this](int nPage) {
        if (m_out.Size() >= kFlushSize)
            Flush();
        m_out.AppendInt(nPage);
        m_out.Append(" 0 R ");
    };
    for (const PageRun& run : m_runs)
        for (int i = 0; i < run.nPages && KeepGoing(nKid); ++i, ++nKid)
            kid(run.nFirstPage + 2 * i);
    for (int nPage = nFirstCopyObject; nPage < nObjects && KeepGoing(nKid); ++nPage, ++nKid)
        kid(nPage);
    if (m_bFailed)
        return FALSE;
    m_out.Append("]/Count ");
    m_out.AppendInt(static_cast<long long>(m_nPages) * m_nCopies);
    m_out.Append(">>\nendobj\n");

    const std::uint64_t nXref = m_nWritten + m_out.Size();
    if (nXref > kMaxOffset) {
        Fail(kTooLarge);
        return FALSE;
    }
    m_out.Append("xref\n0 ");
    m_out.AppendInt(nObjects);
    m_out.Append("\n0000000000 65535 f \n");
    auto entry = [this](std::uint64_t offset) {
        if (m_out.Size() >= kFlushSize)
            Flush();
        // Ten digits of offset, zero-filled: each entry is exactly 20 bytes.
        char* p = m_out.Reserve(20);
        for (int d = 9; d >= 0; --d) {
            p[d] = static_cast<char>('0' + offset % 10);
            offset /= 10;
        }
        std::memcpy(p + 10, " 00000 n \n", 10);
        m_out.Commit(p + 20);
    };
    for (int n = 1; n < nFirstCopyObject && KeepGoing(static_cast<std::uint64_t>(n)); ++n)
        entry(m_offsets.Get(n));
    // The copies' pages again, measured as they were written.
    std::uint64_t at = nCopiesAt;
    char page[PDF_MAX_NUMBER + 8 + PAGE_ROOM];
    ForEachCopyPage(nFirstCopyObject, [&](int nPage, int nContent, const PageRun& run) {
        entry(at);
        at += static_cast<std::uint64_t>(FormatPage(FormatObjectHeader(page, nPage), nContent, run) - page);
    });
    if (m_bFailed)
        return FALSE;
    m_out.Append("trailer\n<</Size ");
    m_out.AppendInt(nObjects);
    m_out.Append("/Root 1 0 R/Info 4 0 R>>\nstartxref\n");
    m_out.AppendInt(static_cast<long long>(nXref));
    m_out.Append("\n%%EOF\n");
    Flush();
    m_pPages.reset();
    m_pDeflater.reset();
    return !m_bFailed;
}
