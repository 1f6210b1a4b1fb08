// The streaming PDF writer, its output read back with qpdf and poppler.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PdfReadBack.h"
#include "TestSupport.h"
#include "platform/pdf/PdfBuffer.h"
#include "platform/pdf/PdfWriter.h"
#include "platform/system/SystemError.h"

namespace {

// A job's bytes kept in memory; it refuses every write that would take it
// past nFailAt bytes.
class StringSink : public CJobSink {
public:
    explicit StringSink(size_t failAt = static_cast<size_t>(-1)) : nFailAt(failAt) {}

    BOOL Write(const void* pData, size_t nBytes) override
    {
        ++nWrites;
        if (nBytes > nFailAt - data.size())
            return FALSE;
        writes.push_back({data.size(), nBytes});
        data.append(static_cast<const char*>(pData), nBytes);
        return TRUE;
    }
    BOOL Finish() override { return TRUE; }
    void Abort() override { data.clear(); }

    std::string data;
    std::vector<std::pair<size_t, size_t>> writes; // where each write began, and its size
    size_t nWrites = 0;
    size_t nFailAt;
};

// A job's bytes in a file, for documents too big to hold; or, without a
// file, only counted.
class FileSink : public CJobSink {
public:
    explicit FileSink(const std::string& path = {}) : m_pFile(path.empty() ? nullptr : std::fopen(path.c_str(), "wb")) {}
    ~FileSink() override
    {
        if (m_pFile)
            std::fclose(m_pFile);
    }
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    BOOL Write(const void* pData, size_t nBytes) override
    {
        nWritten += nBytes;
        return !m_pFile || std::fwrite(pData, 1, nBytes, m_pFile) == nBytes;
    }
    BOOL Finish() override { return !m_pFile || std::fflush(m_pFile) == 0; }
    void Abort() override {}

    size_t nWritten = 0;

private:
    FILE* m_pFile;
};

std::string LastErrorText()
{
    char text[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), LANG_USER_DEFAULT, text, sizeof text - 1,
                   nullptr);
    return text;
}

struct CommandResult {
    int nStatus = -1;
    std::string strOutput; // standard output and standard error
};

CommandResult RunTool(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        result.strOutput.append(buf, n);
    const int status = pclose(pipe);
    result.nStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

// The file fontconfig gives for a pattern, when its family is the one
// expected; empty otherwise (the test then skips).
std::string FontFile(const std::string& pattern, const std::string& family)
{
    const CommandResult r = RunTool("fc-match -f '%{family}\\n%{file}' " + Quoted(pattern));
    const size_t nl = r.strOutput.find('\n');
    if (r.nStatus != 0 || nl == std::string::npos || r.strOutput.compare(0, family.size(), family) != 0)
        return {};
    return r.strOutput.substr(nl + 1);
}

std::vector<PDFGLYPH> Glyphs(const CPdfWriter& writer, int nFont, const std::u32string& text)
{
    std::vector<PDFGLYPH> glyphs;
    for (char32_t ch : text)
        glyphs.push_back({static_cast<WORD>(writer.GlyphIndex(nFont, ch)), ch});
    return glyphs;
}

constexpr double kA4Width = 595.276, kA4Height = 841.89;

// A 1-bit form of two colours: a frame and a checkerboard.
struct Form {
    static constexpr int nWidth = 64, nHeight = 32;
    std::vector<BYTE> rows = std::vector<BYTE>(nWidth / 8 * nHeight);
    PDFIMAGE image;

    Form()
    {
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
                if (x == 0 || y == 0 || x == nWidth - 1 || y == nHeight - 1 || ((x / 8 + y / 8) % 2))
                    rows[static_cast<size_t>(y * nWidth / 8 + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
        image.nWidth = nWidth;
        image.nHeight = nHeight;
        image.nBitsPerComponent = 1;
        image.space = PDFIMAGE::indexed;
        image.palette = {255, 255, 255, 200, 220, 255};
        image.pRows = rows.data();
        image.nStride = nWidth / 8;
    }
};

class PdfWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        strMono = FontFile("DejaVu Sans Mono", "DejaVu Sans Mono");
        strBold = FontFile("Liberation Mono:bold", "Liberation Mono");
        if (strMono.empty() || strBold.empty())
            GTEST_SKIP() << "DejaVu Sans Mono or Liberation Mono Bold is not installed";
    }

    std::string Save(const std::string& name, const std::string& bytes) const { return dir.Write(name, bytes); }

    // Every feature the printer uses, on three pages (the last one landscape).
    // Returns FALSE as End does.
    BOOL WriteDocument(CJobSink& sink, const std::string& title, int nThreads = 0)
    {
        CPdfWriter writer(sink, nThreads);
        writer.Begin({title, "Lumo", 1700000000});
        const int nMono = writer.AddFont(strMono, 0);
        const int nBold = writer.AddFont(strBold, 0);
        const Form form;
        const int nImage = writer.AddImage(form.image);
        for (int page = 1; page <= 3; ++page) {
            const bool bLandscape = page == 3;
            writer.BeginPage(bLandscape ? kA4Height : kA4Width, bLandscape ? kA4Width : kA4Height);
            writer.DrawImage(nImage, 36, 36, 256, 128);
            const std::u32string first = U"Pagina " + std::u32string(1, U'0' + page) + U" ┌──┬──┐ àèéìòù ÄÖÜß ñ";
            auto run = Glyphs(writer, nMono, first);
            writer.ShowGlyphs(nMono, 10, 100, 36, 200, run.data(), run.size(), 0);
            run = Glyphs(writer, nMono, U"│ ╔═╗ ║ ╚═╝ ├─┼─┤ └──┴──┘ │");
            writer.ShowGlyphs(nMono, 10, 100, 36, 214, run.data(), run.size(), 0);
            // Bold and underlined, on an opaque background, in colour.
            writer.FillRect(36, 220, 180, 14, RGB(255, 255, 0));
            run = Glyphs(writer, nBold, U"TOTALE FATTURA " + std::u32string(1, U'0' + page));
            writer.ShowGlyphs(nBold, 10, 95, 36, 231, run.data(), run.size(), RGB(0, 0, 128));
            writer.FillRect(36, 232.75, 6 * 17, 0.5, RGB(0, 0, 128)); // the underline, as the device draws it
            run = Glyphs(writer, nMono, U"fine pagina " + std::u32string(1, U'0' + page));
            writer.ShowGlyphs(nMono, 9, 110, 36, 400, run.data(), run.size(), 0);
            writer.ShowGlyphs(-1, 9, 100, 36, 420, run.data(), run.size(), 0); // a font that failed: nothing
            writer.EndPage();
        }
        return writer.End();
    }

    TempDir dir;
    std::string strMono, strBold;
};

TEST(PdfBufferTest, NumbersAreWrittenShortAndExact)
{
    struct Case {
        double v;
        int nDecimals;
        const char* expected;
    } cases[] = {
        {0, 3, "0"},         {1.5, 3, "1.5"},         {-1.5, 3, "-1.5"},         {841.889764, 3, "841.89"},
        {0.05, 3, "0.05"},   {0.0004, 3, "0"},        {-0.0004, 3, "0"},         {-0.0006, 3, "-0.001"},
        {2.9996, 3, "3"},    {123.456789, 5, "123.45679"}, {100, 5, "100"},      {7.2, 3, "7.2"},
        {1e12, 3, "1000000000"}, {-1e12, 2, "-1000000000"}, {NAN, 3, "0"},       {0.5, 0, "1"},
        {1.25, 9, "1.25"},
    };
    for (const Case& c : cases) {
        char buf[PDF_MAX_NUMBER];
        EXPECT_EQ(std::string(buf, PdfFormatFixed(buf, c.v, c.nDecimals)), c.expected) << c.v;
    }
    char buf[PDF_MAX_NUMBER];
    EXPECT_EQ(std::string(buf, PdfFormatInt(buf, -9223372036854775807LL - 1)), "-9223372036854775808");
    EXPECT_EQ(std::string(buf, PdfFormatGlyph(buf, 0x2391)), "2391");
}

TEST(PdfBufferTest, CharactersAreWrittenAsUtf16Hex)
{
    const std::pair<char32_t, const char*> cases[] = {
        {U'A', "0041"},           {U'\u00B0', "00B0"},      {U'\uFFFD', "FFFD"},
        {U'\U0001F4C4', "D83DDCC4"}, {U'\U00010000', "D800DC00"}, {U'\U0010FFFF', "DBFFDFFF"},
    };
    for (const auto& [ch, expected] : cases) {
        std::string out = "<";
        PdfAppendUtf16Hex(out, ch);
        EXPECT_EQ(out, std::string("<") + expected) << static_cast<unsigned>(ch);
    }
}

TEST_F(PdfWriterTest, DocumentWithEveryFeatureIsValidAndReadsBack)
{
    StringSink sink;
    const std::string title = "Bolla (n° 7) \\ ça — 表";
    ASSERT_TRUE(WriteDocument(sink, title));
    const std::string pdf = Save("all.pdf", sink.data);

    const CommandResult check = RunTool("qpdf --check " + Quoted(pdf));
    EXPECT_EQ(check.nStatus, 0) << check.strOutput;
    EXPECT_NE(check.strOutput.find("No syntax or stream encoding errors found"), std::string::npos) << check.strOutput;
    // A viewer or a printer is asked to print it at its size, never fitted to the sheet.
    EXPECT_NE(PdfCatalog(pdf).find("/ViewerPreferences << /PrintScaling /None >>"), std::string::npos)
        << PdfCatalog(pdf);

    // Both fonts embedded as subsets with a ToUnicode map.
    const CommandResult fonts = RunTool("pdffonts " + Quoted(pdf));
    EXPECT_EQ(fonts.nStatus, 0) << fonts.strOutput;
    int nFonts = 0;
    std::istringstream lines(fonts.strOutput);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Custom") == std::string::npos) // the one-byte codes' own CMap
            continue;
        ++nFonts;
        EXPECT_NE(line.find("CID TrueType"), std::string::npos) << line;
        EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line;
        EXPECT_EQ(line.find('+'), 6u) << line;
    }
    EXPECT_EQ(nFonts, 2) << fonts.strOutput;
    EXPECT_NE(fonts.strOutput.find("+DejaVuSansMono "), std::string::npos) << fonts.strOutput;
    EXPECT_NE(fonts.strOutput.find("+LiberationMono-Bold "), std::string::npos) << fonts.strOutput;

    // The text of the first and the last page, box drawing and accents included.
    const CommandResult first = RunTool("pdftotext -f 1 -l 1 " + Quoted(pdf) + " -");
    EXPECT_EQ(first.nStatus, 0);
    for (const char* text : {"Pagina 1 ┌──┬──┐ àèéìòù ÄÖÜß ñ", "│ ╔═╗ ║ ╚═╝ ├─┼─┤ └──┴──┘ │", "TOTALE FATTURA 1",
                             "fine pagina 1"})
        EXPECT_NE(first.strOutput.find(text), std::string::npos) << text << "\n" << first.strOutput;
    const CommandResult last = RunTool("pdftotext -f 3 -l 3 " + Quoted(pdf) + " -");
    for (const char* text : {"Pagina 3 ┌──┬──┐", "╚═╝", "TOTALE FATTURA 3", "fine pagina 3"})
        EXPECT_NE(last.strOutput.find(text), std::string::npos) << text << "\n" << last.strOutput;
    EXPECT_EQ(last.strOutput.find("pagina 1"), std::string::npos);

    // The form is one image object, drawn on every page, and stays 1-bit indexed.
    const CommandResult images = RunTool("pdfimages -list " + Quoted(pdf));
    std::istringstream rows(images.strOutput);
    std::vector<std::string> objects;
    for (std::string row; std::getline(rows, row);) {
        std::istringstream fields(row);
        std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
        fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object;
        if (type != "image")
            continue;
        EXPECT_EQ(width + "x" + height, "64x32") << row;
        EXPECT_EQ(color, "index") << row;
        EXPECT_EQ(bpc, "1") << row;
        objects.push_back(object);
    }
    ASSERT_EQ(objects.size(), 3u) << images.strOutput;
    EXPECT_EQ(objects[0], objects[1]);
    EXPECT_EQ(objects[0], objects[2]);

    const CommandResult info = RunTool("pdfinfo -f 1 -l 3 " + Quoted(pdf));
    EXPECT_EQ(ReportField(info.strOutput, "Title"), title);
    EXPECT_EQ(ReportField(info.strOutput, "Producer"), "Lumo");
    EXPECT_NE(ReportField(info.strOutput, "CreationDate").find("2023"), std::string::npos) << info.strOutput;
    EXPECT_EQ(ReportField(info.strOutput, "Pages"), "3");
    EXPECT_EQ(ReportField(info.strOutput, "Page    1 size"), "595.276 x 841.89 pts (A4)");
    EXPECT_EQ(ReportField(info.strOutput, "Page    3 size"), "841.89 x 595.276 pts (A4)");

    // Poppler reads it all without a complaint.
    const CommandResult render = RunTool("pdftoppm -r 50 -gray " + Quoted(pdf) + " " + Quoted(dir.Path() + "/page"));
    EXPECT_EQ(render.nStatus, 0);
    EXPECT_EQ(render.strOutput, "");
}

TEST_F(PdfWriterTest, TitlesAreWrittenAsPdfTextStrings)
{
    for (const std::string title : {"Plain (report) 1\\2", "Bolla n° 7", "emoji \xF0\x9F\x93\x84 end", "bad \xFF byte", ""}) {
        StringSink sink;
        CPdfWriter writer(sink);
        ASSERT_TRUE(writer.Begin({title}));
        ASSERT_TRUE(writer.BeginPage(200, 100));
        ASSERT_TRUE(writer.EndPage());
        ASSERT_TRUE(writer.End());
        const std::string pdf = Save("title.pdf", sink.data);
        EXPECT_EQ(RunTool("qpdf --check " + Quoted(pdf)).nStatus, 0) << title;
        std::string expected = title;
        if (const size_t bad = expected.find('\xFF'); bad != std::string::npos)
            expected.replace(bad, 1, "\xEF\xBF\xBD"); // U+FFFD
        EXPECT_EQ(ReportField(RunTool("pdfinfo " + Quoted(pdf)).strOutput, "Title"), expected);
    }
}

TEST_F(PdfWriterTest, GlyphsLandOneCellApart)
{
    // A run sized and scaled so that each advance is exactly one cell: the
    // k-th glyph starts k cells from the run's start.
    struct Case {
        bool bBold;
        double cell, size;
    } cases[] = {{false, 72.0 / 10, 12}, {false, 72.0 / 17, 7.5}, {true, 72.0 / 12, 10}, {true, 72.0 / 15, 8}};
    for (const Case& c : cases) {
        StringSink sink;
        CPdfWriter writer(sink);
        writer.Begin({"grid"});
        const int nFont = writer.AddFont(c.bBold ? strBold : strMono, 0);
        ASSERT_GE(nFont, 0);
        // Letters three cells apart, which pdftotext keeps as separate words.
        std::u32string text;
        for (int k = 0; k < 44; ++k)
            text += std::u32string(1, U'A' + k % 26) + U"  ";
        const std::vector<PDFGLYPH> run = Glyphs(writer, nFont, text);
        const double advance = writer.GlyphAdvance(nFont, run[0].nGlyph) / 1000 * c.size;
        const double x = 20.25, baseline = 100;
        writer.BeginPage(1000, 200); // 132 columns of 10 cpi are wider than A4
        writer.ShowGlyphs(nFont, c.size, 100 * c.cell / advance, x, baseline, run.data(), run.size(), 0);
        writer.EndPage();
        ASSERT_TRUE(writer.End());

        const std::vector<PdfWord> words = PdfWords(Save("grid.pdf", sink.data));
        ASSERT_EQ(words.size(), 44u) << c.cell;
        for (size_t k = 0; k < words.size(); ++k) {
            EXPECT_NEAR(words[k].xMin, x + 3 * static_cast<double>(k) * c.cell, 0.05) << "word " << k << " cell " << c.cell;
            EXPECT_NEAR(words[k].xMax - words[k].xMin, c.cell, 0.05) << "word " << k;
            EXPECT_LT(words[k].yMin, baseline);
            EXPECT_GT(words[k].yMax, baseline);
        }
    }
}

TEST_F(PdfWriterTest, ProportionalWidthsComeFromTheFont)
{
    // A proportional face: each glyph advances by its own width, runs of
    // equal and of different widths alike.
    const std::string sans = FontFile("DejaVu Sans", "DejaVu Sans");
    if (sans.empty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    StringSink sink;
    CPdfWriter writer(sink);
    writer.Begin({"widths"});
    const int nFont = writer.AddFont(sans, 0);
    ASSERT_GE(nFont, 0);
    const std::u32string text = U"Wi mm ab il MW iii WWW fj q. lm ÅÇ ─┼ xy";
    const std::vector<PDFGLYPH> run = Glyphs(writer, nFont, text);
    const double size = 11, scale = 90, x = 30;
    writer.BeginPage(600, 100);
    writer.ShowGlyphs(nFont, size, scale, x, 50, run.data(), run.size(), 0);
    writer.EndPage();
    ASSERT_TRUE(writer.End());

    std::vector<double> starts; // where each word begins
    double pen = x;
    for (size_t i = 0; i < run.size(); ++i) {
        if (text[i] != U' ' && (i == 0 || text[i - 1] == U' '))
            starts.push_back(pen);
        pen += writer.GlyphAdvance(nFont, run[i].nGlyph) / 1000 * size * scale / 100;
    }
    const std::vector<PdfWord> words = PdfWords(Save("widths.pdf", sink.data));
    ASSERT_EQ(words.size(), starts.size());
    for (size_t k = 0; k < words.size(); ++k)
        EXPECT_NEAR(words[k].xMin, starts[k], 0.05) << words[k].text;
    EXPECT_NEAR(words.back().xMax, pen, 0.05);
}

TEST_F(PdfWriterTest, FontsAreFoundOnceAndBadOnesRefused)
{
    StringSink sink;
    CPdfWriter writer(sink);
    const int nMono = writer.AddFont(strMono, 0);
    EXPECT_EQ(nMono, 0);
    EXPECT_EQ(writer.AddFont(strBold, 0), 1);
    EXPECT_EQ(writer.AddFont(strMono, 0), nMono);
    EXPECT_EQ(writer.AddFont(strMono, 1), -1); // a single face has no second
    EXPECT_EQ(writer.AddFont(strMono, -1), -1);
    EXPECT_EQ(writer.AddFont(dir.Path() + "/none.ttf", 0), -1);
    EXPECT_EQ(writer.AddFont(dir.Write("junk.ttf", std::string(5000, 'x')), 0), -1);
    EXPECT_EQ(writer.AddFont(dir.Path(), 0), -1);
    // DejaVu Sans Mono: 1233 units of 2048 for every glyph, box drawing included.
    EXPECT_NEAR(writer.GlyphAdvance(nMono, writer.GlyphIndex(nMono, U'A')), 1233 * 1000.0 / 2048, 1e-9);
    EXPECT_NEAR(writer.GlyphAdvance(nMono, writer.GlyphIndex(nMono, U'╬')), 1233 * 1000.0 / 2048, 1e-9);
    EXPECT_EQ(writer.GlyphIndex(nMono, U'\U0001F4C4'), 0u);
    EXPECT_EQ(writer.GlyphIndex(-1, U'A'), 0u);
    EXPECT_EQ(writer.GlyphAdvance(7, 1), 0);
}

TEST_F(PdfWriterTest, CffFontsEmbedAsOpenType)
{
    // What fontconfig gives for Courier here: Nimbus Mono PS, CFF outlines.
    const std::string cff = FontFile("Courier", "Nimbus Mono PS");
    if (cff.empty())
        GTEST_SKIP() << "Nimbus Mono PS is not installed";
    StringSink sink;
    CPdfWriter writer(sink);
    writer.Begin({"cff"});
    const int nFont = writer.AddFont(cff, 0);
    ASSERT_GE(nFont, 0);
    writer.BeginPage(kA4Width, kA4Height);
    const std::vector<PDFGLYPH> run = Glyphs(writer, nFont, U"Courier █ ╔═╗ àé");
    writer.ShowGlyphs(nFont, 24, 100, 36, 72, run.data(), run.size(), 0);
    writer.EndPage();
    ASSERT_TRUE(writer.End());
    const std::string pdf = Save("cff.pdf", sink.data);

    EXPECT_EQ(RunTool("qpdf --check " + Quoted(pdf)).nStatus, 0);
    const std::string fonts = RunTool("pdffonts " + Quoted(pdf)).strOutput;
    EXPECT_NE(fonts.find("+NimbusMonoPS-Regular"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("CID Type 0C (OT)"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("yes yes yes"), std::string::npos) << fonts;
    EXPECT_NE(RunTool("pdftotext " + Quoted(pdf) + " -").strOutput.find("Courier █ ╔═╗ àé"), std::string::npos);
}

TEST_F(PdfWriterTest, EmbeddedGlyphsAreDrawn)
{
    // A full block rendered from each embedded subset covers its cell: a
    // subset that lost the glyph, or a wrong glyph mapping, would not.
    std::vector<std::string> files = {strMono, strBold};
    if (const std::string cff = FontFile("Courier", "Nimbus Mono PS"); !cff.empty())
        files.push_back(cff);
    for (const std::string& file : files) {
        StringSink sink;
        CPdfWriter writer(sink);
        writer.Begin({"block"});
        const int nFont = writer.AddFont(file, 0);
        ASSERT_GE(nFont, 0) << file;
        writer.BeginPage(72, 72);
        const std::vector<PDFGLYPH> run = Glyphs(writer, nFont, U"█");
        ASSERT_NE(run[0].nGlyph, 0) << file;
        writer.ShowGlyphs(nFont, 48, 100, 10, 50, run.data(), run.size(), 0);
        writer.EndPage();
        ASSERT_TRUE(writer.End());
        const std::string pdf = Save("block.pdf", sink.data);
        const std::string prefix = dir.Path() + "/block";
        ASSERT_EQ(RunTool("pdftoppm -r 72 -gray -singlefile " + Quoted(pdf) + " " + Quoted(prefix)).strOutput, "");
        std::ifstream in(prefix + ".pgm", std::ios::binary);
        std::string magic;
        int width = 0, height = 0, maxval = 0;
        in >> magic >> width >> height >> maxval;
        in.get();
        std::vector<unsigned char> pixels(static_cast<size_t>(width * height));
        in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
        ASSERT_EQ(width, 72);
        // The middle of the block: x 10 + a quarter and three quarters of the advance, y around the x-height.
        const double advance = writer.GlyphAdvance(nFont, run[0].nGlyph) / 1000 * 48;
        int nDark = 0, nAll = 0;
        for (int y = 30; y < 45; ++y)
            for (int x = static_cast<int>(10 + advance / 4); x < static_cast<int>(10 + advance * 3 / 4); ++x, ++nAll)
                nDark += pixels[static_cast<size_t>(y * width + x)] < 64;
        EXPECT_GT(nDark, nAll * 9 / 10) << file;
    }
}

TEST_F(PdfWriterTest, FailedWritesStopTheWriter)
{
    StringSink whole;
    ASSERT_TRUE(WriteDocument(whole, "whole"));
    // The header, the form, every page, the fonts and the table at the end
    // each fail halfway, and at their first and last byte.
    ASSERT_GE(whole.writes.size(), 6u);
    for (const auto& [start, size] : whole.writes) {
        for (size_t failAt : {start, start + size / 2, start + size - 1}) {
            StringSink sink(failAt);
            EXPECT_FALSE(WriteDocument(sink, "whole")) << failAt;
            EXPECT_EQ(sink.data, whole.data.substr(0, start));
        }
    }
    // Once failed, nothing more is tried.
    StringSink sink;
    CPdfWriter writer(sink);
    EXPECT_TRUE(writer.Begin({"x"}));
    sink.nFailAt = sink.data.size();
    const Form form;
    EXPECT_EQ(writer.AddImage(form.image), -1);
    EXPECT_TRUE(writer.Failed());
    const size_t nWrites = sink.nWrites;
    EXPECT_FALSE(writer.BeginPage(100, 100));
    writer.FillRect(0, 0, 10, 10, 0);
    EXPECT_FALSE(writer.EndPage());
    EXPECT_EQ(writer.AddFont(strMono, 0), -1);
    EXPECT_FALSE(writer.End());
    EXPECT_EQ(sink.nWrites, nWrites);
}

TEST_F(PdfWriterTest, CallsOutOfOrderDoNothing)
{
    StringSink sink;
    CPdfWriter writer(sink);
    EXPECT_FALSE(writer.BeginPage(100, 100)); // before Begin
    EXPECT_FALSE(writer.End());
    ASSERT_TRUE(writer.Begin({"order"}));
    EXPECT_FALSE(writer.Begin({"again"}));
    EXPECT_FALSE(writer.EndPage());
    writer.FillRect(0, 0, 10, 10, 0); // outside a page
    const int nFont = writer.AddFont(strMono, 0);
    ASSERT_TRUE(writer.BeginPage(100, 100));
    EXPECT_FALSE(writer.BeginPage(100, 100));
    const PDFGLYPH glyphs[] = {{60000, U'x'}, {static_cast<WORD>(writer.GlyphIndex(nFont, U'A')), U'A'}}; // past the font: .notdef
    writer.ShowGlyphs(nFont, 10, 100, 10, 50, glyphs, 2, 0);
    writer.ShowGlyphs(nFont + 5, 10, 100, 10, 50, glyphs, 2, 0);
    writer.DrawImage(0, 0, 0, 10, 10); // no such image
    // Images that cannot be written.
    std::vector<BYTE> pixels(64);
    PDFIMAGE bad;
    bad.nWidth = 4;
    bad.nHeight = 4;
    bad.pRows = pixels.data();
    bad.nStride = 4;
    bad.nBitsPerComponent = 3;
    EXPECT_EQ(writer.AddImage(bad), -1);
    bad.nBitsPerComponent = 8;
    bad.nStride = 3;
    EXPECT_EQ(writer.AddImage(bad), -1);
    bad.nStride = 4;
    bad.space = PDFIMAGE::indexed;
    EXPECT_EQ(writer.AddImage(bad), -1); // no palette
    bad.space = PDFIMAGE::rgb;
    bad.nStride = 12;
    EXPECT_EQ(writer.AddImage(bad), 0);
    writer.DrawImage(0, 10, 10, 40, 40);
    // End closes the page left open.
    ASSERT_TRUE(writer.End());
    EXPECT_FALSE(writer.End());
    const std::string pdf = Save("order.pdf", sink.data);
    EXPECT_EQ(RunTool("qpdf --check " + Quoted(pdf)).nStatus, 0);
    EXPECT_EQ(ReportField(RunTool("pdfinfo " + Quoted(pdf)).strOutput, "Pages"), "1");
    EXPECT_NE(RunTool("pdftotext " + Quoted(pdf) + " -").strOutput.find("A"), std::string::npos);
}

TEST_F(PdfWriterTest, PagesAreWrittenWhenTheNextEnds)
{
    // A long job: each page is compressed while the next is drawn and
    // reaches the sink when that one ends; the writer never holds more.
    constexpr int kPages = 5000;
    StringSink sink;
    CPdfWriter writer(sink);
    ASSERT_TRUE(writer.Begin({"long"}));
    const int nFont = writer.AddFont(strMono, 0);
    const Form form;
    const int nImage = writer.AddImage(form.image);
    size_t nMaxPage = 0;
    for (int page = 1; page <= kPages; ++page) {
        const size_t before = sink.data.size();
        ASSERT_TRUE(writer.BeginPage(kA4Width, kA4Height));
        writer.DrawImage(nImage, 0, 0, 100, 50);
        const std::u32string text = U"pagina " + [&] {
            std::u32string digits;
            for (char ch : std::to_string(page))
                digits += static_cast<char32_t>(ch);
            return digits;
        }();
        const std::vector<PDFGLYPH> run = Glyphs(writer, nFont, text);
        for (int line = 0; line < 60; ++line)
            writer.ShowGlyphs(nFont, 10, 100, 36, 72 + 12 * line, run.data(), run.size(), 0);
        EXPECT_GT(writer.BufferedBytes(), 0u);
        EXPECT_EQ(sink.data.size(), before);
        const size_t nDrawn = writer.BufferedBytes();
        ASSERT_TRUE(writer.EndPage());
        // This page, at most, waits to be compressed and written.
        ASSERT_LE(writer.BufferedBytes(), nDrawn) << page;
        if (page > 1) {
            ASSERT_GT(sink.data.size(), before) << page;
        }
        nMaxPage = std::max(nMaxPage, sink.data.size() - before);
    }
    ASSERT_TRUE(writer.End());
    EXPECT_LT(nMaxPage, 1000u);
    const std::string pdf = Save("long.pdf", sink.data);
    const CommandResult check = RunTool("qpdf --check " + Quoted(pdf));
    EXPECT_EQ(check.nStatus, 0) << check.strOutput.substr(0, 2000);
    EXPECT_EQ(ReportField(RunTool("pdfinfo " + Quoted(pdf)).strOutput, "Pages"), std::to_string(kPages));
    EXPECT_NE(RunTool("pdftotext -f " + std::to_string(kPages) + " " + Quoted(pdf) + " -").strOutput.find("pagina 5000"),
              std::string::npos);
}

// The characters DejaVu Sans Mono draws, each its own glyph, that pdftotext
// gives back as they are: letters, digits, punctuation, box drawing, Greek
// and Cyrillic (no blank, no accent that would join its neighbour, nothing
// its bounding-box output escapes).
std::u32string DistinctCharacters(size_t nCount)
{
    std::u32string chars;
    for (char32_t ch = U'!'; ch <= U'}'; ++ch)
        if (std::u32string_view(U"\"&'<>^`").find(ch) == std::u32string_view::npos)
            chars += ch;
    for (char32_t ch = U'\u00C0'; ch <= U'\u00FF'; ++ch)
        chars += ch;
    for (char32_t ch = U'\u2500'; ch <= U'\u257F'; ++ch)
        chars += ch;
    for (char32_t ch = U'\u0391'; ch <= U'\u03A9'; ++ch)
        if (ch != U'\u03A2')
            chars += ch;
    for (char32_t ch = U'\u0410'; ch <= U'\u044F'; ++ch)
        chars += ch;
    return chars.substr(0, nCount);
}

std::string Utf8(char32_t ch)
{
    std::string s;
    if (ch < 0x80) {
        s += static_cast<char>(ch);
    } else if (ch < 0x800) {
        s += static_cast<char>(0xC0 | (ch >> 6));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (ch >> 12));
        s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (ch & 0x3F));
    }
    return s;
}

// Lines of characters three cells apart (a blank glyph between), each line
// one run of one font, one cell of the grid per advance.
struct GridText {
    std::u32string chars;
    size_t nPerLine = 16;
    double x = 20.25, top = 40, lineHeight = 14, cell = 72.0 / 10, size = 12;

    double Baseline(size_t nLine) const { return top + lineHeight * static_cast<double>(nLine); }

    void Show(CPdfWriter& writer, int nFont, size_t nFrom, size_t nTo) const
    {
        const double advance = writer.GlyphAdvance(nFont, writer.GlyphIndex(nFont, U'M')) / 1000 * size;
        for (size_t nLine = nFrom / nPerLine; nLine * nPerLine < nTo; ++nLine) {
            std::u32string text;
            for (size_t i = std::max(nFrom, nLine * nPerLine); i < std::min(nTo, (nLine + 1) * nPerLine); ++i)
                text += std::u32string(1, chars[i]) + U"  ";
            const std::vector<PDFGLYPH> run = Glyphs(writer, nFont, text);
            const double start = x + 3 * cell * static_cast<double>(std::max(nFrom, nLine * nPerLine) % nPerLine);
            writer.ShowGlyphs(nFont, size, 100 * cell / advance, start, Baseline(nLine), run.data(), run.size(), 0);
        }
    }

    // The glyphs the lines use, the blank's among them.
    std::set<UINT> GlyphSet(const CPdfWriter& writer, int nFont) const
    {
        std::set<UINT> glyphs{writer.GlyphIndex(nFont, U' ')};
        for (char32_t ch : chars)
            glyphs.insert(writer.GlyphIndex(nFont, ch));
        return glyphs;
    }

    // Every character comes back as a word of its own, in its cell (taken
    // line by line: pdftotext may read the grid's columns as blocks).
    void ExpectReadBack(std::vector<PdfWord> words) const
    {
        std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
            return std::lround(a.yMin * 10) != std::lround(b.yMin * 10) ? a.yMin < b.yMin : a.xMin < b.xMin;
        });
        ASSERT_EQ(words.size(), chars.size());
        for (size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i].text, Utf8(chars[i])) << i;
            EXPECT_NEAR(words[i].xMin, x + 3 * cell * static_cast<double>(i % nPerLine), 0.05) << i;
            EXPECT_NEAR(words[i].xMax - words[i].xMin, cell, 0.05) << i;
            EXPECT_LT(words[i].yMin, Baseline(i / nPerLine)) << i;
            EXPECT_GT(words[i].yMax, Baseline(i / nPerLine)) << i;
        }
    }
};

// The lines of pdffonts that name a font: all but the two of its heading.
std::vector<std::string> FontLines(const std::string& report)
{
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '-' && line.rfind("name", 0) != 0)
            lines.push_back(line);
    return lines;
}

// The first page's contents as written, uncompressed.
std::string FirstContents(const std::string& pdf)
{
    const std::string plain = pdf + ".plain";
    if (RunTool("qpdf --stream-data=uncompress --object-streams=disable " + Quoted(pdf) + " " + Quoted(plain)).nStatus != 0)
        return {};
    std::ifstream in(plain, std::ios::binary);
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t text = body.find(" Tj ET");
    if (text == std::string::npos)
        return {};
    const size_t start = body.rfind("stream\n", text), end = body.find("endstream", text);
    return start == std::string::npos || end == std::string::npos ? std::string() : body.substr(start, end - start);
}

TEST_F(PdfWriterTest, EveryOneByteCodeReadsBackInItsCell)
{
    // 255 characters and the blank: the 256 glyphs take every code of one
    // font resource, the parentheses, backslash, carriage return, line feed
    // and NUL among them.
    GridText grid;
    grid.chars = DistinctCharacters(255);
    ASSERT_EQ(grid.chars.size(), 255u);
    StringSink sink;
    CPdfWriter writer(sink);
    writer.Begin({"codes"});
    const int nFont = writer.AddFont(strMono, 0);
    ASSERT_GE(nFont, 0);
    const std::set<UINT> glyphs = grid.GlyphSet(writer, nFont);
    ASSERT_EQ(glyphs.size(), 256u);
    ASSERT_EQ(glyphs.count(0), 0u);
    writer.BeginPage(kA4Width, kA4Height);
    grid.Show(writer, nFont, 0, grid.chars.size());
    writer.EndPage();
    ASSERT_TRUE(writer.End());
    const std::string pdf = Save("codes.pdf", sink.data);

    const CommandResult check = RunTool("qpdf --check " + Quoted(pdf));
    EXPECT_EQ(check.nStatus, 0) << check.strOutput;
    const std::vector<std::string> fonts = FontLines(RunTool("pdffonts " + Quoted(pdf)).strOutput);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_NE(fonts[0].find("+DejaVuSansMono "), std::string::npos) << fonts[0];
    EXPECT_NE(fonts[0].find("yes yes yes"), std::string::npos) << fonts[0];
    // The codes that a string must escape are there, escaped.
    const std::string contents = FirstContents(pdf);
    for (const char* escape : {"\\(", "\\)", "\\\\", "\\r"})
        EXPECT_NE(contents.find(escape), std::string::npos) << escape << "\n" << contents;
    grid.ExpectReadBack(PdfWords(pdf));
}

TEST_F(PdfWriterTest, GlyphsPastTheFirst256GoOnInAFurtherFont)
{
    // 300 characters of one face and the blank, the first 250 before a bold
    // word: the run that crosses into the second block of codes changes font
    // in its middle and keeps its grid.
    GridText grid;
    grid.chars = DistinctCharacters(300);
    ASSERT_EQ(grid.chars.size(), 300u);
    StringSink sink;
    CPdfWriter writer(sink);
    writer.Begin({"blocks"});
    const int nMono = writer.AddFont(strMono, 0);
    const int nBold = writer.AddFont(strBold, 0);
    const std::set<UINT> glyphs = grid.GlyphSet(writer, nMono);
    ASSERT_EQ(glyphs.size(), 301u);
    ASSERT_EQ(glyphs.count(0), 0u);
    writer.BeginPage(kA4Width, kA4Height);
    grid.Show(writer, nMono, 0, 250);
    const std::vector<PDFGLYPH> bold = Glyphs(writer, nBold, U"TOTALE");
    writer.ShowGlyphs(nBold, 12, 100, 20, 800, bold.data(), bold.size(), 0);
    grid.Show(writer, nMono, 250, 300);
    writer.EndPage();
    // A later page uses glyphs of both blocks again.
    writer.BeginPage(kA4Width, kA4Height);
    grid.Show(writer, nMono, 0, 300);
    writer.EndPage();
    ASSERT_TRUE(writer.End());
    const std::string pdf = Save("blocks.pdf", sink.data);

    const CommandResult check = RunTool("qpdf --check " + Quoted(pdf));
    EXPECT_EQ(check.nStatus, 0) << check.strOutput;
    // Two fonts for the one face (one subset, the same name), one for bold.
    const std::vector<std::string> fonts = FontLines(RunTool("pdffonts " + Quoted(pdf)).strOutput);
    ASSERT_EQ(fonts.size(), 3u);
    int nMonoFonts = 0;
    std::string strSubset;
    for (const std::string& line : fonts) {
        EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line;
        if (line.find("+DejaVuSansMono ") == std::string::npos)
            continue;
        ++nMonoFonts;
        if (strSubset.empty())
            strSubset = line.substr(0, line.find(' '));
        EXPECT_EQ(line.substr(0, line.find(' ')), strSubset);
    }
    EXPECT_EQ(nMonoFonts, 2);

    std::vector<PdfWord> first = PdfWords(pdf, "-f 1 -l 1");
    ASSERT_FALSE(first.empty());
    const auto boldWord = std::find_if(first.begin(), first.end(), [](const PdfWord& w) { return w.text == "TOTALE"; });
    ASSERT_NE(boldWord, first.end());
    first.erase(boldWord);
    grid.ExpectReadBack(first);
    grid.ExpectReadBack(PdfWords(pdf, "-f 2 -l 2"));
}

// Copies made in the document: each further copy repeats the pages in
// order, with the contents written once.
TEST_F(PdfWriterTest, CopiesRepeatTheDocumentCollated)
{
    StringSink sink;
    CPdfWriter writer(sink);
    ASSERT_TRUE(writer.Begin({"copie"}));
    writer.SetCopies(3);
    const int nFont = writer.AddFont(strMono, 0);
    for (const char32_t digit : {U'1', U'2'}) {
        const bool bLandscape = digit == U'2';
        ASSERT_TRUE(writer.BeginPage(bLandscape ? kA4Height : kA4Width, bLandscape ? kA4Width : kA4Height));
        const std::vector<PDFGLYPH> run = Glyphs(writer, nFont, U"pagina " + std::u32string(1, digit));
        writer.ShowGlyphs(nFont, 10, 100, 36, 72, run.data(), run.size(), 0);
        ASSERT_TRUE(writer.EndPage());
        writer.SetCopies(5); // too late: the document has begun its pages
    }
    ASSERT_TRUE(writer.End());
    const std::string pdf = Save("copie.pdf", sink.data);
    EXPECT_EQ(RunTool("qpdf --check " + Quoted(pdf)).nStatus, 0);
    EXPECT_EQ(ReportField(RunTool("pdfinfo " + Quoted(pdf)).strOutput, "Pages"), "6");
    for (int page = 1; page <= 6; ++page) {
        const std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page) + " ";
        const std::string text = RunTool("pdftotext" + range + Quoted(pdf) + " -").strOutput;
        EXPECT_NE(text.find(page % 2 ? "pagina 1" : "pagina 2"), std::string::npos) << page;
        const std::string info = RunTool("pdfinfo" + range + Quoted(pdf)).strOutput;
        EXPECT_NE(info.find(page % 2 ? "595.276 x 841.89" : "841.89 x 595.276"), std::string::npos) << page;
    }
    // Six pages on two content streams: qpdf names each stream once, for the
    // first page that has it.
    const std::string plain = dir.Path() + "/plain.pdf";
    ASSERT_EQ(RunTool("qpdf --qdf --object-streams=disable " + Quoted(pdf) + " " + Quoted(plain)).nStatus, 0);
    std::ifstream in(plain, std::ios::binary);
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t nContents = 0;
    for (size_t at = body.find("%% Contents for page"); at != std::string::npos;
         at = body.find("%% Contents for page", at + 1))
        ++nContents;
    EXPECT_EQ(nContents, 2u);
    EXPECT_EQ(RunTool("qpdf --show-npages " + Quoted(pdf)).strOutput, "6\n");
}

// A page is compressed on a second thread while the next is drawn: the file
// must not change by a byte, with pages long and short, forms added between
// pages, copies, and a failure at every stage of a write.
TEST_F(PdfWriterTest, OneThreadAndTwoWriteTheSameBytes)
{
    auto write = [&](int nThreads, StringSink& sink) {
        CPdfWriter writer(sink, nThreads);
        writer.Begin({"fili", "Lumo", 1700000000});
        writer.SetCopies(2);
        const int nFont = writer.AddFont(strMono, 0);
        const Form form;
        for (int page = 1; page <= 120; ++page) {
            if (page % 40 == 1)
                writer.AddImage(form.image);
            writer.BeginPage(kA4Width, kA4Height);
            writer.DrawImage(page / 40, 0, 0, 100, 50);
            // From one line to a full sheet of lines, each its own text.
            for (int line = 0; line < page % 70; ++line) {
                std::u32string text = U"riga ";
                for (char ch : std::to_string(page * 1000 + line))
                    text += static_cast<char32_t>(ch);
                const std::vector<PDFGLYPH> run = Glyphs(writer, nFont, text);
                writer.ShowGlyphs(nFont, 10, 100, 36, 72 + 10 * line, run.data(), run.size(), 0);
            }
            writer.EndPage();
        }
        return writer.End();
    };
    StringSink one, two;
    ASSERT_TRUE(write(1, one));
    ASSERT_TRUE(write(2, two));
    EXPECT_TRUE(one.data == two.data);
    EXPECT_EQ(one.writes, two.writes);
    const std::string pdf = Save("fili.pdf", two.data);
    EXPECT_EQ(RunTool("qpdf --check " + Quoted(pdf)).nStatus, 0);
    EXPECT_EQ(ReportField(RunTool("pdfinfo " + Quoted(pdf)).strOutput, "Pages"), "240");

    StringSink whole;
    ASSERT_TRUE(WriteDocument(whole, "whole", 2));
    for (const auto& [start, size] : whole.writes) {
        StringSink first(start + size / 2), second(start + size / 2);
        EXPECT_FALSE(WriteDocument(first, "whole", 1));
        EXPECT_FALSE(WriteDocument(second, "whole", 2));
        EXPECT_EQ(first.data, second.data) << start;
    }
}

// An image of noise compresses to about its own size: it reaches the sink in
// pieces as it is compressed, and given row by row it is the same file as
// given whole.
TEST_F(PdfWriterTest, ImageGoesToTheSinkInPiecesTheSameFromRowsOrWhole)
{
    constexpr int kWidth = 600, kHeight = 400;
    constexpr size_t kStride = 3 * kWidth;
    std::vector<BYTE> pixels(kStride * kHeight);
    unsigned n = 12345;
    for (BYTE& b : pixels)
        b = static_cast<BYTE>((n = n * 1103515245u + 12345u) >> 16);
    auto write = [&](bool bByRow, StringSink& sink) {
        CPdfWriter writer(sink);
        writer.Begin({"image", "Lumo", 1700000000});
        PDFIMAGE image;
        image.nWidth = kWidth;
        image.nHeight = kHeight;
        image.space = PDFIMAGE::rgb;
        if (bByRow)
            image.readRow = [&](int y, BYTE* pOut) {
                std::copy_n(pixels.data() + static_cast<size_t>(y) * kStride, kStride, pOut);
            };
        else {
            image.pRows = pixels.data();
            image.nStride = kStride;
        }
        const size_t nWritesBefore = sink.writes.size();
        const int nImage = writer.AddImage(image);
        EXPECT_EQ(nImage, 0);
        EXPECT_GT(sink.writes.size() - nWritesBefore, 2u);
        for (size_t i = nWritesBefore; i < sink.writes.size(); ++i)
            EXPECT_LT(sink.writes[i].second, pixels.size() / 2);
        writer.BeginPage(kA4Width, kA4Height);
        writer.DrawImage(nImage, 36, 36, 300, 200);
        writer.EndPage();
        EXPECT_TRUE(writer.End());
    };
    StringSink whole, byRow;
    write(false, whole);
    write(true, byRow);
    EXPECT_TRUE(whole.data == byRow.data);
    const std::string pdf = Save("noise.pdf", byRow.data);
    EXPECT_EQ(RunTool("qpdf --check " + Quoted(pdf)).nStatus, 0);
    const std::string list = RunTool("pdfimages -list " + Quoted(pdf)).strOutput;
    EXPECT_NE(list.find("600   400  rgb     3   8"), std::string::npos) << list;
}

// Blank pages, as a report of form feeds prints: nPages of them with
// nCopies made in the document. The page whose EndPage failed, 0 for none.
struct BlankJob {
    int nFailedPage = 0;
    BOOL bCopiesTaken = FALSE;
    BOOL bEnded = FALSE;
};

BlankJob WriteBlankPages(CJobSink& sink, int nPages, int nCopies, const std::function<bool()>& cancelled = {})
{
    BlankJob job;
    CPdfWriter writer(sink, 1);
    job.bCopiesTaken = writer.SetCopies(nCopies);
    if (cancelled)
        writer.SetCancelCheck(cancelled);
    writer.Begin({"bianco", "Lumo", 1700000000});
    for (int page = 1; page <= nPages && job.bCopiesTaken; ++page) {
        writer.BeginPage(kA4Width, kA4Height);
        if (!writer.EndPage()) {
            job.nFailedPage = page;
            break;
        }
    }
    job.bEnded = writer.End();
    return job;
}

std::string LimitReason(const std::string& figures)
{
    return "The PDF could not be written: it would hold more than 1000000 pages (" + figures + ")";
}

// Where the cross-reference table of a PDF file says each object starts,
// checked against the file: empty when every object in use is there
// ("N 0 obj"), else what is wrong. A million pages are two million
// objects, beyond what qpdf checks in a test's time.
std::string XrefFault(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string pdf(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    const std::string_view file(pdf);
    auto number = [&file](size_t at, size_t nDigits) {
        size_t n = 0;
        for (size_t i = at; i < at + nDigits && i < file.size() && file[i] >= '0' && file[i] <= '9'; ++i)
            n = n * 10 + static_cast<size_t>(file[i] - '0');
        return n;
    };
    const size_t start = file.rfind("startxref\n");
    if (start == std::string_view::npos)
        return "no startxref";
    const size_t xref = number(start + 10, 20);
    if (xref >= file.size() || file.substr(xref, 7) != "xref\n0 ")
        return "no table at " + std::to_string(xref);
    const size_t nObjects = number(xref + 7, 20);
    const size_t table = file.find('\n', xref + 7) + 1;
    if (table == 0 || table + 20 * nObjects + 8 > file.size())
        return "the table runs past the end";
    if (file.substr(table, 20) != "0000000000 65535 f \n")
        return "object 0 is not free";
    char header[32];
    for (size_t n = 1; n < nObjects; ++n) {
        const size_t entry = table + 20 * n;
        const size_t offset = number(entry, 10);
        const int nHeader = std::snprintf(header, sizeof header, "%zu 0 obj\n", n);
        if (file.substr(entry + 10, 10) != " 00000 n \n" || offset >= file.size() ||
            file.substr(offset, static_cast<size_t>(nHeader)) != std::string_view(header, static_cast<size_t>(nHeader)))
            return "object " + std::to_string(n) + " is not at " + std::to_string(offset);
    }
    return file.substr(table + 20 * nObjects, 8) == "trailer\n" ? "" : "no trailer after the table";
}

// A document holds a million pages, its copies included, and not one more:
// the page or the copies that would pass the limit fail the job there.
TEST_F(PdfWriterTest, AMillionPagesFitCopiesIncludedAndNotOneMore)
{
    struct Case {
        int nPages;
        int nCopies;
        int nFailedPage;     // 0: the document is written; -1: the copies are refused
        const char* figures; // what the failure says
    };
    const Case cases[] = {
        {1000000, 1, 0, ""},
        {1, 1000000, 0, ""},
        {1000, 1000, 0, ""},
        {1001, 1000, 1001, "1001 pages x 1000 copies"}, // one more page
        {1000, 1001, 1000, "1000 pages x 1001 copies"}, // one more copy
        {1, 1000001, -1, "1 page x 1000001 copies"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nPages) + " pages x " + std::to_string(c.nCopies) + " copies");
        const std::string pdf = dir.Path() + "/limit.pdf";
        BlankJob job;
        size_t nWritten = 0;
        {
            FileSink sink(pdf);
            SetLastError(ERROR_SUCCESS);
            job = WriteBlankPages(sink, c.nPages, c.nCopies);
            ASSERT_TRUE(sink.Finish());
            nWritten = sink.nWritten;
        }
        if (c.nFailedPage == 0) {
            ASSERT_TRUE(job.bEnded) << LastErrorText();
            EXPECT_EQ(XrefFault(pdf), "");
            const CommandResult info = RunTool("pdfinfo " + Quoted(pdf));
            EXPECT_EQ(info.nStatus, 0) << info.strOutput;
            EXPECT_EQ(ReportField(info.strOutput, "Pages"), "1000000");
            continue;
        }
        EXPECT_FALSE(job.bEnded);
        EXPECT_EQ(LastErrorText(), LimitReason(c.figures));
        if (c.nFailedPage > 0) {
            EXPECT_TRUE(job.bCopiesTaken);
            EXPECT_EQ(job.nFailedPage, c.nFailedPage);
        } else {
            EXPECT_FALSE(job.bCopiesTaken);
            EXPECT_EQ(nWritten, 0u);
        }
    }
}

// 20,000 form feeds with 9999 copies: the job fails at its 101st page, having
// written no more than the 100 pages it could hold, not gigabytes first.
TEST_F(PdfWriterTest, AJobPastTheLimitFailsBeforeWritingWhatItCannotKeep)
{
    FileSink hundred;
    ASSERT_TRUE(WriteBlankPages(hundred, 100, 1).bEnded);
    FileSink sink;
    const BlankJob job = WriteBlankPages(sink, 20000, 9999);
    EXPECT_EQ(job.nFailedPage, 101);
    EXPECT_FALSE(job.bEnded);
    EXPECT_EQ(LastErrorText(), LimitReason("101 pages x 9999 copies"));
    EXPECT_GT(sink.nWritten, 0u);
    EXPECT_LE(sink.nWritten, hundred.nWritten);
}

// The copies are the first copy's pages again, in order, each on the first
// copy's contents, whatever lies between those pages: a form added, the
// sheet turned.
TEST_F(PdfWriterTest, EachCopyIsTheFirstInOrderOnItsContents)
{
    struct Case {
        const char* name;
        int nPages;
        int nCopies;
        std::set<int> turned;   // pages in landscape
        std::set<int> formedAt; // pages before which a form is added
    };
    const Case cases[] = {
        {"one page", 1, 4, {}, {}},
        {"one copy", 5, 1, {3}, {2}},
        {"a report", 7, 3, {}, {}},
        {"the sheet turns", 6, 3, {3, 4}, {}},
        {"every page turns", 5, 2, {2, 4}, {}},
        {"forms between pages", 6, 3, {5}, {1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringSink sink;
        CPdfWriter writer(sink);
        ASSERT_TRUE(writer.SetCopies(c.nCopies));
        ASSERT_TRUE(writer.Begin({c.name}));
        const int nFont = writer.AddFont(strMono, 0);
        const Form form;
        int nImage = -1;
        for (int page = 1; page <= c.nPages; ++page) {
            if (c.formedAt.count(page))
                nImage = writer.AddImage(form.image);
            const bool bLandscape = c.turned.count(page) > 0;
            ASSERT_TRUE(writer.BeginPage(bLandscape ? kA4Height : kA4Width, bLandscape ? kA4Width : kA4Height));
            if (nImage >= 0)
                writer.DrawImage(nImage, 36, 36, 100, 50);
            std::u32string text = U"pagina ";
            for (char ch : std::to_string(page))
                text += static_cast<char32_t>(ch);
            const std::vector<PDFGLYPH> run = Glyphs(writer, nFont, text);
            writer.ShowGlyphs(nFont, 10, 100, 36, 200, run.data(), run.size(), 0);
            ASSERT_TRUE(writer.EndPage());
        }
        ASSERT_TRUE(writer.End());
        const std::string pdf = Save("copie.pdf", sink.data);
        const CommandResult check = RunTool("qpdf --check " + Quoted(pdf));
        EXPECT_EQ(check.nStatus, 0) << check.strOutput;
        const int nAll = c.nPages * c.nCopies;
        EXPECT_EQ(RunTool("qpdf --show-npages " + Quoted(pdf)).strOutput, std::to_string(nAll) + "\n");

        // Page by page: its text and its size are its first copy's page's.
        const std::string text = RunTool("pdftotext " + Quoted(pdf) + " -").strOutput;
        const std::string sizes = RunTool("pdfinfo -f 1 -l " + std::to_string(nAll) + " " + Quoted(pdf)).strOutput;
        size_t at = 0;
        for (int page = 1; page <= nAll; ++page) {
            const int nFirst = (page - 1) % c.nPages + 1;
            const size_t end = text.find('\f', at);
            ASSERT_NE(end, std::string::npos) << page;
            EXPECT_NE(text.substr(at, end - at).find("pagina " + std::to_string(nFirst) + "\n"), std::string::npos)
                << page;
            at = end + 1;
            const std::string size =
                ReportField(sizes, "Page " + std::string(page < 10 ? "   " : page < 100 ? "  " : " ") +
                                       std::to_string(page) + " size");
            EXPECT_EQ(size.substr(0, size.find(" pts")), c.turned.count(nFirst) ? "841.89 x 595.276" : "595.276 x 841.89")
                << page;
        }

        // Page by page, its contents are those of its first copy's page.
        std::istringstream shown(RunTool("qpdf --show-pages " + Quoted(pdf)).strOutput);
        std::vector<std::string> contents;
        for (std::string line; std::getline(shown, line);)
            if (line.rfind("    ", 0) == 0)
                contents.push_back(line.substr(4));
        ASSERT_EQ(contents.size(), static_cast<size_t>(nAll));
        for (int page = c.nPages; page < nAll; ++page)
            EXPECT_EQ(contents[static_cast<size_t>(page)], contents[static_cast<size_t>(page % c.nPages)]) << page + 1;
        EXPECT_EQ(std::set<std::string>(contents.begin(), contents.end()).size(), static_cast<size_t>(c.nPages));
    }
}

// A cancelled job ends promptly however far its end has gone: while the
// copies, the page tree or the cross-reference table are written, the
// writer looks at the cancel check and fails with a few thousand objects
// more at most.
TEST_F(PdfWriterTest, ACancelledEndStopsWithinAFewThousandObjects)
{
    constexpr int kPages = 10, kCopies = 20000;
    StringSink whole;
    int nAsked = 0;
    ASSERT_TRUE(WriteBlankPages(whole, kPages, kCopies, [&] {
                    ++nAsked;
                    return false;
                }).bEnded);
    // The copies, the page tree and the table each ask at least once per
    // ten thousand objects.
    EXPECT_GE(nAsked, 3 * (kPages * kCopies / 10000));
    // Where the copies (numbered after the four objects of every document
    // and the first copy's two a page), the page tree and the table begin.
    const size_t nCopiesAt = whole.data.find("\n" + std::to_string(4 + 2 * kPages + 1) + " 0 obj\n");
    const size_t nTreeAt = whole.data.find("2 0 obj\n<</Type/Pages/Kids[");
    const size_t nTableAt = whole.data.find("\nxref\n");
    ASSERT_NE(nCopiesAt, std::string::npos);
    ASSERT_LT(nCopiesAt, nTreeAt);
    ASSERT_LT(nTreeAt, nTableAt);
    ASSERT_GT(whole.data.size() - nTableAt, 2u << 20); // longer than a flush of the writer's and a few thousand objects
    for (const size_t nAt : {nCopiesAt, nTreeAt, nTableAt}) {
        SCOPED_TRACE(nAt);
        StringSink sink;
        SetLastError(ERROR_SUCCESS);
        const BlankJob job = WriteBlankPages(sink, kPages, kCopies, [&] { return sink.data.size() > nAt; });
        EXPECT_FALSE(job.bEnded);
        EXPECT_EQ(LastErrorText(), "The PDF could not be written: the job was abandoned");
        EXPECT_GT(sink.data.size(), nAt);
        EXPECT_LT(sink.data.size(), nAt + (1u << 20));
        EXPECT_EQ(sink.data, whole.data.substr(0, sink.data.size()));
    }
}

// The most memory, in KiB, of a child process that runs fn.
long ChildPeakKb(const std::function<void()>& fn)
{
    const pid_t pid = fork();
    if (pid == 0) {
        fn();
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// Copies cost no memory: 100 pages with 9999 copies (a million page
// objects) peak where the same pages alone do.
TEST_F(PdfWriterTest, MemoryDoesNotGrowWithCopies)
{
    auto peak = [](int nCopies) {
        return ChildPeakKb([nCopies] {
            FileSink sink;
            if (!WriteBlankPages(sink, 100, nCopies).bEnded)
                _exit(1);
        });
    };
    const long nOne = peak(1);
    const long nMany = peak(9999);
    ASSERT_GT(nOne, 0);
    ASSERT_GT(nMany, 0);
    RecordProperty("peak_kib_1_copy", static_cast<int>(nOne));
    RecordProperty("peak_kib_9999_copies", static_cast<int>(nMany));
    // Generous: the sanitizers' own memory moves by a few MiB.
    EXPECT_LT(nMany - nOne, 4 * 1024) << nOne << " KiB with one copy, " << nMany << " KiB with 9999";
}

} // namespace
