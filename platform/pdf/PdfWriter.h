// A PDF document written as a job is printed, straight into the job's sink.
// Each page's content is compressed and written when the page ends; fonts
// (subsets of the glyphs used), the resources, the page tree and the
// cross-reference table come at the end. What stays in memory is a few
// numbers per page, the fonts' used-glyph sets and one page being drawn.
//
// A page's content is compressed while the next page is drawn, on a second
// processor when the process may use one; the file's bytes are the same
// either way.
//
// Page coordinates are points from the top-left corner of the page, y down.
// Text is drawn by glyph id; the advance of each glyph is the font's own
// width, so a run's glyphs land one advance apart with no positions of
// their own. The content shows each glyph as one byte: every 256 glyphs of
// a font that the job uses are a font resource of their own, and a run
// moves from one to the next where its glyphs do.
//
// A failed write into the sink makes the writer fail for good: every later
// call does nothing and End returns FALSE. The last error tells why: the
// sink's own, or the writer's ("The PDF could not be written: ...").
//
// A document is bounded: at most PDF_MAX_PAGES pages, copies included, and
// a file of at most 10 GB, the most its cross-reference table can address.
// The writer fails as soon as it can tell that a document will pass a
// bound, before it writes what it would not keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../drawing/DeviceContext.h"
#include "../spool/JobSink.h"
#include "PdfBuffer.h"
#include "PdfDeflate.h"
#include "PdfObjectOffsets.h"
#include "PdfPageCompressor.h"
#include "../system/Types.h"

class CPdfFont;

struct PDFINFO {
    std::string strTitle;  // UTF-8
    std::string strProducer = "Lumo";
    time_t creation = 0;   // 0: now
};

// The most pages one PDF holds, its copies included: with them, every object
// number stays far inside an int.
inline constexpr int PDF_MAX_PAGES = 1000000;

// The longest side, in pixels, of an image the writer takes.
inline constexpr int PDF_MAX_IMAGE_SIDE = 1 << 20;

// An image written once per job and drawn by reference.
struct PDFIMAGE {
    enum Space { gray, rgb, indexed };
    int nWidth = 0;
    int nHeight = 0;
    int nBitsPerComponent = 8; // per component: 1, 2, 4 or 8
    Space space = gray;
    std::vector<BYTE> palette; // indexed: R, G, B of each entry
    const BYTE* pRows = nullptr; // top row first, each row packed, rows nStride apart
    size_t nStride = 0;
    // In place of pRows, for a picture decoded as it is written: writes the
    // packed row y (0: the top one) at pOut.
    std::function<void(int y, BYTE* pOut)> readRow;
};

struct PDFGLYPH {
    WORD nGlyph;      // glyph id in the font file
    char32_t chText;  // the character it stands for, for copying text; 0: none
};

class CPdfWriter {
public:
    // nThreads: 1 compresses on the caller's thread, 2 on a thread of its
    // own; 0 chooses by the processors the process may use.
    explicit CPdfWriter(CJobSink& sink, int nThreads = 0);
    ~CPdfWriter();
    CPdfWriter(const CPdfWriter&) = delete;
    CPdfWriter& operator=(const CPdfWriter&) = delete;

    // Writes the header, catalog and document information.
    BOOL Begin(const PDFINFO& info);

    // A TrueType or OpenType font file (TrueType or CFF outlines, a face of a
    // collection by its index); the same file and index give the same id.
    // -1 when the file cannot be used.
    int AddFont(const std::string& strFile, int nFaceIndex);
    // The font's glyph for a character, 0 (.notdef) when it has none.
    UINT GlyphIndex(int nFont, char32_t ch) const;
    // A glyph's advance in 1/1000 of the font size, the width the PDF gives it.
    double GlyphAdvance(int nFont, UINT nGlyph) const;

    // Compresses and writes the image at once, row by row straight into the
    // sink: neither the image nor its compressed form is ever held whole.
    // Its id, or -1 when it cannot be written (bad dimensions, depth or
    // palette, or the writer failed).
    int AddImage(const PDFIMAGE& image);

    BOOL BeginPage(double cxPt, double cyPt);
    void DrawImage(int nImage, double x, double y, double cx, double cy);
    // One text object: the glyphs of one font at sizePt, squeezed or widened
    // to hScalePercent, from x on the baseline.
    void ShowGlyphs(int nFont, double sizePt, double hScalePercent, double x, double baseline,
                    const PDFGLYPH* pGlyphs, size_t nGlyphs, COLORREF color);
    void FillRect(double x, double y, double cx, double cy, COLORREF color);
    // Writes the page before this one and keeps this one to be compressed.
    // Fails, writing nothing, when this page would take the document past
    // PDF_MAX_PAGES with its copies.
    BOOL EndPage();
    // The document stands nCopies times in the file, collated (1, 2, 1, 2):
    // the pages of each further copy reuse the first copy's contents. Set
    // before the first page begins; later it changes nothing. More copies than
    // PDF_MAX_PAGES make the writer fail at once. FALSE when it has failed.
    BOOL SetCopies(int nCopies);
    // Asked every few thousand objects while End writes the copies, the page
    // tree and the cross-reference table: TRUE makes the writer fail
    // ("the job was abandoned"), so that a cancelled job ends promptly.
    void SetCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // Writes what is left: fonts, resources, page tree, cross-reference table
    // and trailer. The sink is not finished: that is the caller's.
    BOOL End();

    BOOL Failed() const { return m_bFailed; }
    // Bytes held that are not yet in the sink: the page being drawn, the
    // page before it while it is compressed, and output not yet handed over.
    size_t BufferedBytes() const;

private:
    // Pages of the first copy in a row whose page objects are numbered two
    // apart (each follows its contents, the object before it) and whose
    // size is the same: a report is one run, or one more each time its
    // sheet turns or a form is added between pages.
    struct PageRun {
        int nFirstPage; // its first page object
        int nPages;
        double cx;
        double cy;
    };
    // A page object of the run after its "N 0 obj" line: its dictionary and
    // its end, at most PAGE_ROOM bytes.
    static char* FormatPage(char* p, int nContent, const PageRun& run);
    static constexpr size_t PAGE_ROOM = 4 * PDF_MAX_NUMBER + 96;
    // Each page object of the further copies in the order they are written,
    // numbered on from nFirstObject: fn(page object, its contents, its run).
    // Stops when the writer fails (the cancel check included).
    void ForEachCopyPage(int nFirstObject, const std::function<void(int, int, const PageRun&)>& fn);
    // FALSE when the writer has failed, or fails now: the cancel check,
    // asked when nDone is a multiple of a few thousand, says the job was
    // abandoned.
    BOOL KeepGoing(std::uint64_t nDone);
    // The writer fails unless nPages pages with the copies stay within
    // PDF_MAX_PAGES.
    BOOL CheckPageCount(long long nPages, long long nCopies);
    // Writes the page whose content is being compressed, if any: its
    // content stream and its page object go before any later object.
    void WritePendingPage();
    int NewObject();
    void BeginObject(int nObject);
    // A stream object: extra entries of its dictionary, then the data,
    // Flate-compressed at the level given.
    void WriteStream(int nObject, std::string_view dict, const void* pData, size_t nBytes, int nLevel);
    // An image's rows of nRowBytes, compressed into the sink as they come;
    // the stream's length, known only at its end, is an object after it.
    void WriteImageRows(int nObject, std::string_view dict, const PDFIMAGE& image, size_t nRowBytes);
    // Starts a stream of the compressor at nLevel; FALSE when the writer failed.
    BOOL StartDeflate(int nLevel);
    void Flush();
    void WriteFonts(std::string& resources);
    // The font resource of a block of a font's glyph numbers, made when the
    // block is first needed.
    int FontResource(int nFont, UINT nBlock);
    // The writer fails for good; strReason, when given, is the last error's text.
    void Fail(const std::string& strReason);

    void SetFill(COLORREF color);
    double Y(double y) const { return m_cyPage - y; }
    // "x y" of a page point, in the PDF's coordinates.
    char* FormatPoint(char* p, double x, double y) const;

    CJobSink& m_sink;
    BOOL m_bBegun = FALSE;
    BOOL m_bEnded = FALSE;
    BOOL m_bFailed = FALSE;
    BOOL m_bInPage = FALSE;

    const int m_nThreads;
    std::unique_ptr<CPdfDeflater> m_pDeflater;     // fonts and images
    std::unique_ptr<CPdfPageCompressor> m_pPages;  // page contents
    int m_nPendingPage = 0;                         // its page object, after its contents; 0: none
    CPdfBuffer m_out;      // output not yet given to the sink
    CPdfBuffer m_content;  // the page being drawn
    std::uint64_t m_nWritten = 0; // bytes given to the sink
    // The objects of the first copy. The further copies' page objects are
    // numbered after them and written in one piece: their numbers and
    // offsets follow from the runs, nothing is held for them.
    CPdfObjectOffsets m_offsets;
    std::deque<PageRun> m_runs;  // the first copy's pages
    int m_nPages = 0;            // in the first copy
    int m_nCopies = 1;
    std::function<bool()> m_cancelled;

    std::vector<std::unique_ptr<CPdfFont>> m_fonts;
    // Per font, its resources (0 for /F1 and on), one per block of
    // PDF_CODES_PER_FONT glyph numbers; and how many there are in all.
    std::vector<std::vector<int>> m_fontResources;
    int m_nFontResources = 0;
    std::vector<int> m_images; // object numbers

    // The page's graphics state as written so far.
    double m_cxPage = 0;
    double m_cyPage = 0;
    COLORREF m_crFill = 0;
    int m_nCurFont = -1; // the font resource
    double m_curSize = 0;
    double m_curScale = 100;
};
