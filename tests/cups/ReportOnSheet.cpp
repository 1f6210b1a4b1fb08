#include "ReportOnSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>

#include "TestSupport.h"

namespace {

constexpr double FORM_CX = 100, FORM_CY = 50;

// The form on a sheet: the box of the rows and of the columns that hold at
// least 20 mm of dark pixels, which no character does.
SheetBox FormBox(const PhysicalSheet& sheet)
{
    const int nLong = sheet.Pixels(20);
    std::vector<int> rows(static_cast<std::size_t>(sheet.drawn.cy)), columns(static_cast<std::size_t>(sheet.drawn.cx));
    for (int y = 0; y < sheet.drawn.cy; ++y)
        for (int x = 0; x < sheet.drawn.cx; ++x)
            if (sheet.grey[static_cast<std::size_t>(y) * sheet.drawn.cx + x] < 128)
                ++rows[static_cast<std::size_t>(y)], ++columns[static_cast<std::size_t>(x)];
    auto span = [nLong](const std::vector<int>& counts) {
        int first = -1, last = -1;
        for (int i = 0; i < static_cast<int>(counts.size()); ++i)
            if (counts[static_cast<std::size_t>(i)] >= nLong)
                last = i, first = first < 0 ? i : first;
        return std::pair{first, last};
    };
    const auto [top, bottom] = span(rows);
    const auto [left, right] = span(columns);
    if (top < 0 || left < 0)
        return {};
    return {sheet.drawn.x + left, sheet.drawn.y + top, right + 1 - left, bottom + 1 - top};
}

// What is dark on the sheet besides the form: the character.
SheetBox TextBox(const PhysicalSheet& sheet, const SheetBox& form)
{
    PhysicalSheet rest = sheet;
    // The form's anti-aliased edge goes with it.
    for (int y = form.y - 3; y < form.Bottom() + 3; ++y)
        for (int x = form.x - 3; x < form.Right() + 3; ++x)
            if (x >= rest.drawn.x && y >= rest.drawn.y && x < rest.drawn.Right() && y < rest.drawn.Bottom())
                rest.grey[static_cast<std::size_t>(y - rest.drawn.y) * rest.drawn.cx + (x - rest.drawn.x)] = 255;
    return rest.DarkBox();
}

SheetRectMm InMm(const PhysicalSheet& sheet, const SheetBox& box)
{
    return {sheet.Mm(box.x), sheet.Mm(box.y), sheet.Mm(box.cx), sheet.Mm(box.cy)};
}

// A rectangle of the sheet in the report's own frame, and back: the same for
// portrait; for landscape the sheet read turned a quarter clockwise, whose
// left edge (x = 0) is the report's top and whose bottom edge the report's left.
SheetRectMm ToReport(const SheetRectMm& rect, bool bLandscape, double cySheet)
{
    if (!bLandscape)
        return rect;
    return {cySheet - (rect.y + rect.cy), rect.x, rect.cy, rect.cx};
}

SheetRectMm ToSheet(const SheetRectMm& rect, bool bLandscape, double cySheet)
{
    if (!bLandscape)
        return rect;
    return {rect.y, cySheet - (rect.x + rect.cx), rect.cy, rect.cx};
}

std::string Text(const SheetRectMm& rect)
{
    char text[96];
    std::snprintf(text, sizeof text, "x %.2f y %.2f, %.2f x %.2f mm", rect.x, rect.y, rect.cx, rect.cy);
    return text;
}

} // namespace

// The character in the first column, 15 lines (63.5 mm) down, off the form.
const char* const PLACEMENT_REPORT = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nE\r\n";

std::string PlacementForm()
{
    const int w = 8, h = 4, row = w * 3;
    std::string s = "BM";
    auto put = [&s](unsigned long n, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s += static_cast<char>((n >> (8 * i)) & 0xFF);
    };
    put(54 + row * h, 4), put(0, 4), put(54, 4);
    put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(24, 2), put(0, 4), put(row * h, 4), put(2835, 4), put(2835, 4),
        put(0, 4), put(0, 4);
    s.append(static_cast<size_t>(row * h), '\0');
    return s;
}

std::vector<std::string> PlacementWords(const char* pszOrientation)
{
    return {"1", pszOrientation, "couriernew", "n", "n", "10", "nero.bmp", "0", "0", "1000", "500"};
}

std::string PpdWithSheetMargins(const std::string& strPpd)
{
    std::istringstream in(strPpd);
    std::string out;
    const std::regex area(R"(^\*ImageableArea ([^/:]+)(/[^:]*)?: .*)");
    const std::map<std::string, std::pair<double, double>> sheets = {
        {"A4", {595.28, 841.89}}, {"Letter", {612, 792}}, {"Legal", {612, 1008}}, {"A3", {841.89, 1190.55}}};
    const double pt = 72 / 25.4;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, area) && sheets.count(m[1])) {
            const auto [cx, cy] = sheets.at(m[1]);
            std::ostringstream s;
            s << "*ImageableArea " << m[1] << m[2] << ": \"" << SHEET_LEFT * pt << " " << SHEET_BOTTOM * pt << " "
              << cx - SHEET_RIGHT * pt << " " << cy - SHEET_TOP * pt << "\"";
            line = s.str();
        }
        out += line + "\n";
    }
    return out;
}

PlacementReference LumoPdfReference(const std::string& strDir, const char* pszOrientation)
{
    std::vector<std::string> argv = {LUMO_PROGRAM, "/p", "bolla.txt"};
    const std::vector<std::string> words = PlacementWords(pszOrientation);
    argv.insert(argv.end(), words.begin(), words.end());
    const ProgramResult r = RunProgram(argv, strDir, {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.nStatus, 0) << r.strError;
    EXPECT_NE(r.strError.find("Lumo PDF: "), std::string::npos) << r.strError;
    const SheetReading page = ReadPdfPage(strDir + "/bolla.txt.pdf", 1, SHEET_DPI, SheetRectMm{0, 0, 120, 90});
    if (!page.sheet) {
        ADD_FAILURE() << page.strError;
        return {NAN, NAN};
    }
    const SheetBox form = FormBox(*page.sheet), text = TextBox(*page.sheet, form);
    EXPECT_NEAR(page.sheet->Mm(form.x), 0, SHEET_TOLERANCE_MM) << "Lumo PDF has no margins";
    EXPECT_NEAR(page.sheet->Mm(form.y), 0, SHEET_TOLERANCE_MM) << "Lumo PDF has no margins";
    if (form.Empty() || text.Empty()) {
        ADD_FAILURE() << "no form or no character in Lumo PDF's rendering";
        return {NAN, NAN};
    }
    return {page.sheet->Mm(text.x - form.x), page.sheet->Mm(text.y - form.y)};
}

void ExpectPlacement(const PhysicalSheet& sheet, bool bLandscape, const PlacementReference& reference,
                     const std::string& strWhere)
{
    const SheetBox formBox = FormBox(sheet);
    ASSERT_FALSE(formBox.Empty()) << "no form on the sheet: " << strWhere;
    const SheetBox textBox = TextBox(sheet, formBox);
    ASSERT_FALSE(textBox.Empty()) << "no character on the sheet: " << strWhere;

    // In the report's frame: its printable corner, the form from there, the
    // character at Lumo PDF's offset from the form.
    const SheetRectMm corner =
        bLandscape ? SheetRectMm{SHEET_BOTTOM, SHEET_LEFT, 0, 0} : SheetRectMm{SHEET_LEFT, SHEET_TOP, 0, 0};
    const SheetRectMm form = ToReport(InMm(sheet, formBox), bLandscape, sheet.cyMm);
    const SheetRectMm text = ToReport(InMm(sheet, textBox), bLandscape, sheet.cyMm);
    const SheetRectMm formExpected = {corner.x, corner.y, FORM_CX, FORM_CY};
    const std::string where = std::string("on the ") + (bLandscape ? "landscape " : "") + "sheet of " +
                              Text({0, 0, sheet.cxMm, sheet.cyMm}) + " (" + strWhere + "): form at " +
                              Text(InMm(sheet, formBox)) + ", expected " +
                              Text(ToSheet(formExpected, bLandscape, sheet.cyMm)) + "; character at " +
                              Text(InMm(sheet, textBox));
    // The measure, for the record, in the sheet's own frame: where the
    // report's top-left corner is (the form's top-left portrait, its
    // bottom-left landscape), and the character's ink.
    const SheetRectMm formOnSheet = InMm(sheet, formBox), textOnSheet = InMm(sheet, textBox);
    const double cornerY = bLandscape ? formOnSheet.y + formOnSheet.cy : formOnSheet.y;
    std::printf("on the sheet (mm from its top-left): the report's corner at x %.2f y %.2f (expected %.2f %.2f), "
                "the character's ink at x %.2f y %.2f; %s\n",
                formOnSheet.x, cornerY, SHEET_LEFT, bLandscape ? sheet.cyMm - SHEET_BOTTOM : SHEET_TOP, textOnSheet.x,
                textOnSheet.y, strWhere.c_str());
    EXPECT_NEAR(form.x, formExpected.x, SHEET_TOLERANCE_MM) << where;
    EXPECT_NEAR(form.y, formExpected.y, SHEET_TOLERANCE_MM) << where;
    EXPECT_NEAR(form.cx, FORM_CX, SHEET_TOLERANCE_MM) << where;
    EXPECT_NEAR(form.cy, FORM_CY, SHEET_TOLERANCE_MM) << where;

    // The character where the report puts it, from the form. (Its ink is
    // drawn by another renderer than the reference's on a raster or
    // PostScript printer, a pixel apart at its edges: the form, a filled
    // box, is the measure of the corner.)
    const std::string offset = where + "; from the form's corner in the report " +
                               Text({text.x - form.x, text.y - form.y, 0, 0}) + ", in Lumo PDF " +
                               Text({reference.dx, reference.dy, 0, 0});
    EXPECT_NEAR(text.x - form.x, reference.dx, SHEET_TOLERANCE_MM) << offset;
    EXPECT_NEAR(text.y - form.y, reference.dy, SHEET_TOLERANCE_MM) << offset;
}
