// Reports as line-printer programs write them in the field, printed by the
// lumo program into "Lumo PDF" and by the filter lumotopdf as CUPS runs it:
// TABs to the stops every 8 columns (after NULs, in overstrike layers, in
// UTF-8 texts), backspace overstrike as nroff and COBOL programs make it
// (bold, underline, both, two different characters), mixed with CR
// overstrike, and the automatic pitch fitted to a widest line that lies far
// into the text. Each page is read back cell by cell: the characters and
// their face with poppler's pdftohtml, the grid from pdftotext -bbox, the
// underlines from the page drawn by pdftoppm, the faces with pdffonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "PdfReadBack.h"
#include "TestSupport.h"

namespace {

std::string Quoted(const std::string& s)
{
    return "'" + s + "'";
}

// The first line of every page checked: column 0 and the grid's step.
const std::string RULER = "012345678901234567890123456789";

// One line of a page as it reads on paper: what each column shows in the
// normal face and in the bold face, and 'u' where the column is underlined.
// Each is trimmed at its last mark.
struct PrintedLine {
    std::string strNormal, strBold, strUnderline;
    bool operator==(const PrintedLine&) const = default;
};

void PrintTo(const PrintedLine& line, std::ostream* os)
{
    *os << "{\"" << line.strNormal << "\", \"" << line.strBold << "\", \"" << line.strUnderline << "\"}";
}

struct FieldShape {
    const char* name;
    std::string text; // from the top of the text to the page checked, ruler included
    std::vector<std::string> options;
    std::vector<PrintedLine> page; // the page checked (the last), after its ruler
    bool bFillsTheWidth = false;   // its widest line ends at the sheet's right edge
};

void PrintTo(const FieldShape& s, std::ostream* os)
{
    *os << s.name;
}

const std::vector<std::string> PITCH_10 = {"1", "P", "couriernew", "n", "n", "10"};
const std::vector<std::string> OEM_FACE = {"1", "P", "courieroem", "n", "n", "10"};
const std::vector<std::string> AUTOMATIC_PITCH = {"1", "P", "couriernew", "n", "n", "?"};

// The ruler, then the lines, each ending in CR LF.
std::string Report(const std::vector<std::string>& lines)
{
    std::string text = RULER + "\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::u32string Decoded(const std::string& utf8)
{
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t ch = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n && i + static_cast<size_t>(k) < utf8.size(); ++k)
            ch = (ch << 6) | (static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]) & 0x3F);
        out += ch;
        i += static_cast<size_t>(n);
    }
    return out;
}

std::string Encoded(const std::u32string& text)
{
    std::string out;
    for (const char32_t ch : text) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else if (ch < 0x800) {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (ch >> 12));
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

// A line of blanks with these texts at these columns.
std::string At(const std::vector<std::pair<int, std::string>>& pieces)
{
    std::u32string line;
    for (const auto& [nColumn, text] : pieces) {
        const std::u32string piece = Decoded(text);
        if (line.size() < static_cast<size_t>(nColumn) + piece.size())
            line.resize(static_cast<size_t>(nColumn) + piece.size(), U' ');
        line.replace(static_cast<size_t>(nColumn), piece.size(), piece);
    }
    return Encoded(line);
}

// A TAB after texts of every length up to a stop and one past it: the
// marker at column 8, then at 16.
std::vector<std::string> TabAfterEveryLength()
{
    std::vector<std::string> lines;
    for (size_t n = 0; n <= 8; ++n)
        lines.push_back(std::string("ABCDEFGH").substr(0, n) + "\tM");
    return lines;
}

std::vector<PrintedLine> MarkerAtItsStop()
{
    std::vector<PrintedLine> lines;
    for (int n = 0; n <= 8; ++n)
        lines.push_back({At({{0, std::string("ABCDEFGH").substr(0, static_cast<size_t>(n))}, {n < 8 ? 8 : 16, "M"}}),
                         "", ""});
    return lines;
}

// Pages of lines that are wider in bytes than in columns (backspaces,
// UTF-8) or the other way round (TABs), past 30,000 bytes and five windows
// of 20,000; then a page whose line is the widest of all, in columns, only
// as it prints: a second layer after a bare CR, TABs, backspace bold and
// underline, euro signs of three bytes.
const std::string WIDEST_LINE = "ULTIMA RIGA\r______\t\t\t\t\t\t\t\t\tB\bBO\bOL\bLD\bD \u20AC\u20AC\u20AC\u20AC\u20AC"
                                "\u20AC\u20AC\u20AC\u20AC\u20AC\tT\bTO\bOT\bTA\bAL\bLE\bE\t1.234.567,89\t"
                                "_\bF_\bI_\bN_\bE\tZZZZZZZZZ";

std::string FarWidestLine()
{
    std::string text;
    for (int n = 1; n <= 1000; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "riga %04d ", n);
        std::string line = number;
        if (n % 3 == 0)
            for (int k = 0; k < 60; ++k)
                line += "_\bX";
        else if (n % 3 == 1)
            line += "\t\t\t\t\t\t\t\tfine";
        else
            for (int k = 0; k < 60; ++k)
                line += "\u00E8";
        text += line + "\r\n";
        if (n % 40 == 0)
            text += "\f";
    }
    return text + Report({WIDEST_LINE});
}

class FieldShapesTest : public ::testing::TestWithParam<FieldShape> {
protected:
    // Prints the text with lumo into "Lumo PDF" on A4 (its settings in a
    // private home), as a user prints it; the PDF is report.txt.pdf.
    ProgramResult PrintWithLumo(const FieldShape& shape)
    {
        dir.Folder("home/.config/lumo");
        dir.Write("home/.config/lumo/pdf-printer.conf", "paper=A4\n");
        dir.Write("report.txt", shape.text);
        std::vector<std::string> argv{LUMO_PROGRAM, "/pt", "report.txt", "Lumo PDF"};
        argv.insert(argv.end(), shape.options.begin(), shape.options.end());
        return RunProgram(argv, dir.Path(), {"HOME=" + dir.Path() + "/home",
                                             "XDG_CONFIG_HOME=" + dir.Path() + "/home/.config"}, 300);
    }

    // Prints the text with the filter as a print server runs it, on a queue
    // with no PPD: the PDF on standard output, into filter.pdf.
    ProgramResult PrintWithFilter(const FieldShape& shape)
    {
        dir.Write("job.txt", shape.text);
        std::string words;
        for (const std::string& word : shape.options)
            words += (words.empty() ? "" : " ") + word;
        const std::string command = Quoted(LUMO_FILTER) + " 12 anna report 1 " +
                                    Quoted("media=A4 lumo-options=\"" + words + "\"") + " job.txt > filter.pdf";
        const std::string server = dir.Folder("server");
        return RunProgram({"/bin/sh", "-c", command}, dir.Path(),
                          {"HOME=" + server, "XDG_CONFIG_HOME=" + server + "/.config", "CUPS_SERVERROOT=" + server,
                           "CUPS_SERVER=" + server + "/none.sock", "LUMO_FORMS_DIR=" + server, "PPD",
                           "FINAL_CONTENT_TYPE=application/pdf"},
                          300);
    }

    TempDir dir;
};

// The grid of a page: its ruler's place and step, in points.
struct Grid {
    double x0 = 0, y0 = 0, step = 0, lineHeight = 0;
    int Column(double x) const { return static_cast<int>(std::lround((x - x0) / step)); }
    int Line(double y) const { return static_cast<int>(std::lround((y - y0) / lineHeight)); }
};

std::optional<Grid> RulerGrid(const PdfPage& page)
{
    for (const PdfWord& word : page.words)
        if (word.text == RULER)
            return Grid{word.xMin, word.yMin, (word.xMax - word.xMin) / static_cast<double>(RULER.size()),
                        word.yMax - word.yMin};
    return std::nullopt;
}

std::string XmlText(const std::string& xml)
{
    std::string text;
    for (size_t i = 0; i < xml.size();) {
        if (xml[i] == '<') { // <b>, <i> and their ends
            i = xml.find('>', i);
            i = i == std::string::npos ? xml.size() : i + 1;
        } else if (xml[i] == '&') {
            static const std::pair<const char*, char> entities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&#39;", '\''}};
            bool bKnown = false;
            for (const auto& [entity, ch] : entities)
                if (xml.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                    text += ch;
                    i += std::char_traits<char>::length(entity);
                    bKnown = true;
                    break;
                }
            if (!bKnown)
                text += xml[i++];
        } else {
            text += xml[i++];
        }
    }
    return text;
}

std::string Attribute(const std::string& tag, const std::string& name)
{
    const std::string key = " " + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos)
        return {};
    const size_t from = at + key.size();
    return tag.substr(from, tag.find('"', from) - from);
}

void Trim(std::vector<std::u32string>& rows)
{
    for (std::u32string& row : rows)
        row.erase(row.find_last_not_of(U' ') + 1);
}

// What page nPage of a PDF shows, line by line from its ruler: the
// characters of each face in their cells (pdftohtml, in points), and the
// cells with an underline stroke (pdftoppm at 144 dpi: a row of ink below
// the baseline across the cell, which no letter without a descender has).
std::vector<PrintedLine> ReadPage(const std::string& pdf, int nPage, const std::string& prefix)
{
    const std::string pages = "-f " + std::to_string(nPage) + " -l " + std::to_string(nPage);
    const std::vector<PdfPage> read = PdfPages(pdf, pages);
    if (read.size() != 1)
        return {{"(no page " + std::to_string(nPage) + ")", "", ""}};
    const std::optional<Grid> grid = RulerGrid(read[0]);
    if (!grid)
        return {{"(no ruler)", "", ""}};

    std::vector<std::u32string> normal, bold, underline;
    auto put = [](std::vector<std::u32string>& rows, int nLine, int nColumn, char32_t ch) {
        if (nLine < 0 || nColumn < 0)
            return;
        if (rows.size() <= static_cast<size_t>(nLine))
            rows.resize(static_cast<size_t>(nLine) + 1);
        std::u32string& row = rows[static_cast<size_t>(nLine)];
        if (row.size() <= static_cast<size_t>(nColumn))
            row.resize(static_cast<size_t>(nColumn) + 1, U' ');
        char32_t& cell = row[static_cast<size_t>(nColumn)];
        cell = cell == U' ' || cell == ch ? ch : U'*'; // '*': two characters in one cell of one face
    };

    const std::string xml = CommandOutput("pdftohtml -xml -zoom 1 -fontfullname -i -q -stdout " + pages + " " +
                                          Quoted(pdf) + " 2>/dev/null");
    std::map<std::string, bool> boldFonts;
    for (size_t at = xml.find("<fontspec "); at != std::string::npos; at = xml.find("<fontspec ", at + 1)) {
        const std::string tag = xml.substr(at, xml.find('>', at) - at);
        boldFonts[Attribute(tag, "id")] = Attribute(tag, "family").find("Bold") != std::string::npos;
    }
    for (size_t at = xml.find("<text "); at != std::string::npos; at = xml.find("<text ", at + 1)) {
        const size_t body = xml.find('>', at);
        const size_t end = xml.find("</text>", body);
        if (body == std::string::npos || end == std::string::npos)
            break;
        const std::string tag = xml.substr(at, body - at);
        const std::u32string text = Decoded(XmlText(xml.substr(body + 1, end - body - 1)));
        const double left = std::stod(Attribute(tag, "left"));
        const double width = std::stod(Attribute(tag, "width"));
        // Each character in a cell of its own: else the run cannot be placed.
        if (std::fabs(width - static_cast<double>(text.size()) * grid->step) > 1.5)
            return {{"(a run not on the grid: \"" + Encoded(text) + "\")", "", ""}};
        const int nLine = grid->Line(std::stod(Attribute(tag, "top")));
        const bool bBold = boldFonts[Attribute(tag, "font")];
        for (size_t k = 0; k < text.size(); ++k)
            if (text[k] != U' ' && text[k] != U'_')
                put(bBold ? bold : normal, nLine, grid->Column(left + static_cast<double>(k) * grid->step), text[k]);
    }

    constexpr double DPI = 144, PIXELS_PER_POINT = DPI / 72;
    const GrayPage image = RenderGray(pdf, DPI, prefix, nPage);
    if (image.width == 0)
        return {{"(page not drawn)", "", ""}};
    const int nLines = static_cast<int>(std::max(normal.size(), bold.size())) + 1;
    const int nColumns = static_cast<int>((image.width / PIXELS_PER_POINT - grid->x0) / grid->step);
    for (int nLine = 0; nLine < nLines; ++nLine) {
        const int top = static_cast<int>((grid->y0 + nLine * grid->lineHeight) * PIXELS_PER_POINT);
        const int bottom = static_cast<int>((grid->y0 + (nLine + 1) * grid->lineHeight) * PIXELS_PER_POINT);
        for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
            const int left = static_cast<int>(std::ceil((grid->x0 + nColumn * grid->step) * PIXELS_PER_POINT)) + 1;
            const int right = static_cast<int>((grid->x0 + (nColumn + 1) * grid->step) * PIXELS_PER_POINT) - 1;
            bool bStroke = false;
            for (int y = top + (bottom - top) * 72 / 100; y < bottom && y < image.height && !bStroke; ++y) {
                int nDark = 0;
                for (int x = left; x < right; ++x)
                    nDark += image.At(x, y) < 128;
                bStroke = right > left && nDark * 10 >= (right - left) * 9;
            }
            if (bStroke)
                put(underline, nLine, nColumn, U'u');
        }
    }

    Trim(normal);
    Trim(bold);
    Trim(underline);
    std::vector<PrintedLine> lines(std::max({normal.size(), bold.size(), underline.size()}));
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = {i < normal.size() ? Encoded(normal[i]) : "", i < bold.size() ? Encoded(bold[i]) : "",
                    i < underline.size() ? Encoded(underline[i]) : ""};
    while (!lines.empty() && lines.back() == PrintedLine{})
        lines.pop_back();
    return lines;
}

int PageCount(const std::string& pdf)
{
    const std::string pages = ReportField(CommandOutput("pdfinfo " + Quoted(pdf) + " 2>/dev/null"), "Pages");
    return pages.empty() ? 0 : std::stoi(pages);
}

// The faces of a PDF as pdffonts names them, without their subset's tag.
std::vector<std::string> Faces(const std::string& pdf)
{
    std::vector<std::string> faces;
    const std::string report = CommandOutput("pdffonts " + Quoted(pdf) + " 2>/dev/null");
    const size_t rule = report.find("\n---");
    for (size_t line = rule == std::string::npos ? rule : report.find('\n', rule + 1); line != std::string::npos && line + 1 < report.size();
         line = report.find('\n', line + 1)) {
        std::string name = report.substr(line + 1, report.find(' ', line + 1) - line - 1);
        if (const size_t plus = name.find('+'); plus != std::string::npos)
            name.erase(0, plus + 1);
        faces.push_back(name);
    }
    std::sort(faces.begin(), faces.end());
    return faces;
}

bool HasBold(const std::vector<PrintedLine>& page)
{
    return std::any_of(page.begin(), page.end(), [](const PrintedLine& line) { return !line.strBold.empty(); });
}

// What could not be printed whole, as the job's end says it.
std::string Notes(const std::string& strError)
{
    std::string notes;
    for (const char* note : {"righe più larghe", "caratteri non previsti"})
        if (const size_t at = strError.find(note); at != std::string::npos)
            notes += strError.substr(at, strError.find('\n', at) - at) + "\n";
    return notes;
}

// Every cell where the line printer would have put it, in its face, with
// its underline; the bold face in the PDF exactly when something is bold;
// nothing that did not fit.
TEST_P(FieldShapesTest, LumoPrintsEveryCellAsTheLinePrinterWould)
{
    const FieldShape& shape = GetParam();
    const ProgramResult result = PrintWithLumo(shape);
    ASSERT_EQ(result.nStatus, 0) << result.strError;
    EXPECT_EQ(Notes(result.strError), "");
    const std::string pdf = dir.Path() + "/report.txt.pdf";
    const int nPage = PageCount(pdf);
    ASSERT_GT(nPage, 0);

    std::vector<PrintedLine> expected{{RULER, "", ""}};
    expected.insert(expected.end(), shape.page.begin(), shape.page.end());
    EXPECT_EQ(ReadPage(pdf, nPage, dir.Path() + "/page"), expected);

    const std::vector<std::string> faces = Faces(pdf);
    const bool bBoldFace = std::any_of(faces.begin(), faces.end(),
                                       [](const std::string& face) { return face.find("Bold") != std::string::npos; });
    EXPECT_EQ(bBoldFace, HasBold(shape.page)) << ::testing::PrintToString(faces);

    if (shape.bFillsTheWidth) {
        const PdfPage page = PdfPages(pdf, "-f " + std::to_string(nPage) + " -l " + std::to_string(nPage)).at(0);
        double right = 0;
        for (const PdfWord& word : page.words)
            right = std::max(right, word.xMax);
        EXPECT_LE(right, page.width + 0.01);
        // Fitted to this line: a column more would leave a column's room.
        EXPECT_GE(right, page.width * 0.95);
    }
}

// The filter prints what lumo prints: the same words at the same places,
// in the same faces, and says nothing did not fit.
TEST_P(FieldShapesTest, TheFilterPrintsWhatLumoPrints)
{
    const FieldShape& shape = GetParam();
    const ProgramResult printed = PrintWithLumo(shape);
    ASSERT_EQ(printed.nStatus, 0) << printed.strError;
    const ProgramResult filtered = PrintWithFilter(shape);
    ASSERT_EQ(filtered.nStatus, 0) << filtered.strError;
    EXPECT_EQ(filtered.strError.find("ERROR:"), std::string::npos) << filtered.strError;
    EXPECT_EQ(Notes(filtered.strError), "");

    const std::string lumoPdf = dir.Path() + "/report.txt.pdf", filterPdf = dir.Path() + "/filter.pdf";
    const int nPages = PageCount(lumoPdf);
    ASSERT_GT(nPages, 0);
    ASSERT_EQ(PageCount(filterPdf), nPages);
    std::vector<int> pagesRead{1};
    if (nPages > 1)
        pagesRead.push_back(nPages);
    for (const int nPage : pagesRead) {
        const std::string pages = "-f " + std::to_string(nPage) + " -l " + std::to_string(nPage);
        auto placed = [&](const std::string& pdf) {
            std::vector<std::string> words;
            const std::vector<PdfPage> read = PdfPages(pdf, pages);
            for (const PdfWord& word : read.at(0).words) {
                char at[64];
                std::snprintf(at, sizeof at, " at %.2f, %.2f", word.xMin, word.yMin);
                words.push_back(word.text + at);
            }
            std::sort(words.begin(), words.end());
            return words;
        };
        EXPECT_EQ(placed(filterPdf), placed(lumoPdf)) << "page " << nPage;
    }
    EXPECT_EQ(ReadPage(filterPdf, nPages, dir.Path() + "/filter"), ReadPage(lumoPdf, nPages, dir.Path() + "/lumo"));
    EXPECT_EQ(Faces(filterPdf), Faces(lumoPdf));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, FieldShapesTest,
    ::testing::Values(
        FieldShape{"TabFromEveryColumnOfAStop", Report(TabAfterEveryLength()), PITCH_10, MarkerAtItsStop()},
        FieldShape{"TabsBetweenFields",
                   Report({"AB\tCD\tEF", "\t\tX", "\tA\tB\tC"}),
                   PITCH_10,
                   {{"AB      CD      EF", "", ""}, {"                X", "", ""}, {"        A       B       C", "", ""}}},
        // COBOL low-values before a TAB take their columns as blanks do.
        FieldShape{"TabsAfterNuls",
                   Report({std::string("AB\0\0\tX", 6), std::string(8, '\0') + "\tY",
                           std::string("COD\0\0\0\0\0DESCR\tQTA\0\0\t12", 22), std::string("\0\t\0Z", 4)}),
                   PITCH_10,
                   {{"AB      X", "", ""},
                    {"                Y", "", ""},
                    {"COD     DESCR   QTA     12", "", ""},
                    {"         Z", "", ""}}},
        // After a bare CR the typing position is column 0 again: each layer
        // keeps its own stops.
        FieldShape{"TabsInOverstrikeLayers",
                   Report({"TOT\tVAL\rTOT\tVAL", "CODICE\tIMPORTO\r______\t_______", "A\rB\tC", "\tX\r\tX",
                           "ABCDEFGHIJ\r\t\tK"}),
                   PITCH_10,
                   {{"", "TOT     VAL", ""},
                    {"CODICE  IMPORTO", "", "uuuuuu  uuuuuuu"},
                    {"A       C", "B", ""},
                    {"", "        X", ""},
                    {"ABCDEFGHIJ      K", "", ""}}},
        // Characters beyond ASCII take one column each, before and after a TAB.
        FieldShape{"TabsInUtf8",
                   Report({"Città\tè\t€", "€€€€€€€€\tY", "perché\tX\bX"}),
                   PITCH_10,
                   {{"Città   è       €", "", ""}, {"€€€€€€€€        Y", "", ""}, {"perché", "        X", ""}}},
        FieldShape{"TabsInUtf8BoxDrawing",
                   Report({"┌──────┐\t┌─┐", "│ok\t│", "└──────┘\t└─┘"}),
                   OEM_FACE,
                   {{"┌──────┐        ┌─┐", "", ""}, {"│ok     │", "", ""}, {"└──────┘        └─┘", "", ""}}},
        // nroff's bold and underline, and a word struck three times.
        FieldShape{"BackspaceBoldAndUnderline",
                   Report({"N\bNA\bAM\bME\bE\tls - list", "_\bU_\bN_\bD_\bE_\bR", "U\b_N\b_D\b_E\b_R\b_",
                           "_\bT\bT_\bO\bO", "W\bW\bW", "ABC\b\b\b___"}),
                   PITCH_10,
                   {{"        ls - list", "NAME", ""},
                    {"UNDER", "", "uuuuu"},
                    {"UNDER", "", "uuuuu"},
                    {"", "TO", "uu"},
                    {"", "W", ""},
                    {"ABC", "", "uuu"}}},
        // Two different characters in one column: both, the second bold over
        // the first; a blank struck over a character changes nothing.
        FieldShape{"BackspaceOverOtherCharacters",
                   Report({"A\bB", "ABC\b\b\bDEF", "A\b Z", "X\b\b\bY"}),
                   PITCH_10,
                   {{"A", "B", ""}, {"ABC", "DEF", ""}, {"AZ", "", ""}, {"X", "Y", ""}}},
        // Before column 0 there is nowhere to step back to: the character just types.
        FieldShape{"BackspaceAtColumnZero",
                   Report({"\bX", "\b\b\bAB", "\bY\bY", "\b_\bZ"}),
                   PITCH_10,
                   {{"X", "", ""}, {"AB", "", ""}, {"", "Y", ""}, {"Z", "", "u"}}},
        FieldShape{"CrAndBackspaceInOneLine",
                   Report({"TOTALE\b\b\b\b\b\b______\rTOTALE", "X\bX\tY\r\tY", "NOME\r____\tB\bB"}),
                   PITCH_10,
                   {{"", "TOTALE", "uuuuuu"}, {"", "X       Y", ""}, {"NOME", "        B", "uuuu"}}},
        FieldShape{"CrAndBackspaceInOneReport",
                   Report({"TITOLO\rTITOLO", "T\bTI\bIT\bTO\bOL\bLO\bO", "SOMMA\r_____", "_\bS_\bO_\bM_\bM_\bA"}),
                   PITCH_10,
                   {{"", "TITOLO", ""}, {"", "TITOLO", ""}, {"SOMMA", "", "uuuuu"}, {"SOMMA", "", "uuuuu"}}},
        // The automatic pitch measures the whole text as it prints: the line
        // far into it is on the sheet to its last character, and fills it.
        FieldShape{"AutomaticPitchFitsAWidestLineFarIntoTheText",
                   FarWidestLine(),
                   AUTOMATIC_PITCH,
                   {{At({{0, "ULTIMA RIGA"},
                         {77, "€€€€€€€€€€"},
                         {96, "1.234.567,89"},
                         {112, "FINE"},
                         {120, "ZZZZZZZZZ"}}),
                     At({{72, "BOLD"}, {88, "TOTALE"}}), At({{0, "uuuuuu"}, {112, "uuuu"}})}},
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
