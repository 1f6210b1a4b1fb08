// One report, one set of words, one printer: the form's corner and the first
// character come out at the same point of the physical sheet whichever way
// the job went. The printer is the server's PDF simulator, with four
// different margins (3.4 mm left, 5 mm right, 6.35 mm top, 12.7 mm bottom);
// the routes are the program to the driverless queue (/p, /pt), lp to a form
// queue made with lumo.ppd and the printer's margins set in it, and lp to a
// form queue made by lumo-formqueue. Positions are read on the sheet as it
// comes out of the printer (PhysicalSheet), never from the PDF's own frame.
//
// Portrait, the report's top-left corner is the printable area's: (left,
// top). Landscape is IPP's: the report's top runs along the sheet's left
// edge (the sheet read turned a quarter clockwise), so its top-left corner
// is at the sheet's bottom-left, (left, height - bottom), and the report
// goes right and up from there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CupsServerTest.h"
#include "PhysicalSheet.h"
#include "ReceivedJob.h"

namespace {

enum class ROUTE { ProgramDefault, ProgramPrintTo, FormQueue, DriverlessFormQueue };

struct RouteCase {
    ROUTE route;
    const char* pszOrientation; // the orientation word
    const char* pszMedia; // the job's paper
    const char* pszSize; // what the printer must be asked for
};

std::string RouteName(ROUTE route)
{
    switch (route) {
    case ROUTE::ProgramDefault: return "ProgramDefault";
    case ROUTE::ProgramPrintTo: return "ProgramPrintTo";
    case ROUTE::FormQueue: return "FormQueue";
    case ROUTE::DriverlessFormQueue: return "DriverlessFormQueue";
    }
    return {};
}

// The simulator's margins, in millimetres.
constexpr double LEFT = 3.4, RIGHT = 5.0, TOP = 6.35, BOTTOM = 12.7;

// Read at 600 dpi; a place is right within 2 pixels.
constexpr double DPI = 600;
constexpr double TOLERANCE_MM = 2 * 25.4 / DPI;

// The form: 100 x 50 mm at the grid's corner. The text: one character in the
// first column, 15 lines (63.5 mm) down, off the form.
constexpr double FORM_CX = 100, FORM_CY = 50;
const char* const REPORT = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nE\r\n";

std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// lumo.ppd with the simulator's margins set, as the README tells an
// administrator to set them: each *ImageableArea is left bottom right top,
// in points from the sheet's lower left corner.
std::string PpdWithMargins()
{
    std::istringstream in(ReadFile(LUMO_PPD));
    std::string out;
    const std::regex area(R"(^\*ImageableArea ([^/]+)/([^:]*): .*)");
    const std::map<std::string, std::pair<double, double>> sheets = {
        {"A4", {595.28, 841.89}}, {"Letter", {612, 792}}, {"Legal", {612, 1008}}, {"A3", {841.89, 1190.55}}};
    const double pt = 72 / 25.4;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, area) && sheets.count(m[1])) {
            const auto [cx, cy] = sheets.at(m[1]);
            std::ostringstream s;
            s << "*ImageableArea " << m[1] << "/" << m[2] << ": \"" << LEFT * pt << " " << BOTTOM * pt << " "
              << cx - RIGHT * pt << " " << cy - TOP * pt << "\"";
            line = s.str();
        }
        out += line + "\n";
    }
    return out;
}

// A form that is black all over, so that its corner is the corner of what is dark.
std::string BlackBmp()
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

// Where the form and the character are in the report's frame, in mm.
struct Placement {
    SheetRectMm form, text;
};

// The offset of the character from the form's corner in Lumo PDF's own
// rendering of the report (no margins, no printer): the same in every route.
struct Reference {
    double dx = NAN, dy = NAN;
};

class RouteEqualityTest : public CupsServerTest, public ::testing::WithParamInterface<RouteCase> {
protected:
    void SetUp() override
    {
        CupsServerTest::SetUp();
        const std::string uri = PrinterUri();
        ASSERT_FALSE(uri.empty()) << "the printer simulator is not running";
        const std::string formPpd = dir.Write("formset.ppd", PpdWithMargins());
        ASSERT_EQ(RunTool({"lpadmin", "-p", "formset", "-E", "-v", uri, "-P", formPpd}).nStatus, 0);
        // The driverless form queue, made by the command an administrator runs.
        const ToolResult made = RunTool({LUMO_FORMQUEUE, "simfq", uri});
        ASSERT_EQ(made.nStatus, 0) << made.strOutput;
        const std::string form = BlackBmp();
        dir.Write("nero.bmp", form);
        std::ofstream(std::string(LUMO_CUPSD_DIR) + "/forms/nero.bmp", std::ios::binary) << form;
        dir.Write("bolla.txt", REPORT);
    }

    void TearDown() override
    {
        RunTool({"lpadmin", "-x", "formset"});
        RunTool({"lpadmin", "-x", "simfq"});
        CupsServerTest::TearDown();
    }

    static std::vector<std::string> Words(const RouteCase& c)
    {
        return {"1", c.pszOrientation, "couriernew", "n", "n", "10", "nero.bmp", "0", "0", "1000", "500"};
    }

    // Lumo PDF's rendering of the report, read where the form and the
    // character are.
    Reference ReferenceFor(const RouteCase& c)
    {
        std::vector<std::string> argv = {LUMO_PROGRAM, "/p", "bolla.txt"};
        const std::vector<std::string> words = Words(c);
        argv.insert(argv.end(), words.begin(), words.end());
        const ProgramResult r = RunProgram(argv, dir.Path(), {"QT_QPA_PLATFORM=offscreen"});
        EXPECT_EQ(r.nStatus, 0) << r.strError;
        EXPECT_NE(r.strError.find("Lumo PDF: "), std::string::npos) << r.strError;
        const SheetReading page = ReadPdfPage(dir.Path() + "/bolla.txt.pdf", 1, DPI, SheetRectMm{0, 0, 120, 90});
        if (!page.sheet) {
            ADD_FAILURE() << page.strError;
            return {};
        }
        const SheetBox form = FormBox(*page.sheet), text = TextBox(*page.sheet, form);
        EXPECT_NEAR(page.sheet->Mm(form.x), 0, TOLERANCE_MM) << "Lumo PDF has no margins";
        EXPECT_NEAR(page.sheet->Mm(form.y), 0, TOLERANCE_MM) << "Lumo PDF has no margins";
        if (form.Empty() || text.Empty()) {
            ADD_FAILURE() << "no form or no character in Lumo PDF's rendering";
            return {};
        }
        return {page.sheet->Mm(text.x - form.x), page.sheet->Mm(text.y - form.y)};
    }

    // Prints the report by the route and returns the job the printer received.
    std::optional<ReceivedJob> Print(const RouteCase& c)
    {
        const std::vector<std::string> words = Words(c);
        std::string joined;
        for (const std::string& w : words)
            joined += (joined.empty() ? "" : " ") + w;
        const int before = LastReceivedJobNumber();
        if (c.route == ROUTE::ProgramDefault || c.route == ROUTE::ProgramPrintTo) {
            EXPECT_EQ(RunTool({"lpoptions", "-d", "sim", "-o", std::string("media=") + c.pszMedia}).nStatus, 0);
            std::vector<std::string> argv = {LUMO_PROGRAM};
            if (c.route == ROUTE::ProgramDefault)
                argv.insert(argv.end(), {"/p", "bolla.txt"});
            else
                argv.insert(argv.end(), {"/pt", "bolla.txt", "sim"});
            argv.insert(argv.end(), words.begin(), words.end());
            const ProgramResult r = RunProgram(argv, dir.Path(), {"QT_QPA_PLATFORM=offscreen"});
            EXPECT_EQ(r.nStatus, 0) << r.strError;
        } else {
            const std::string queue = c.route == ROUTE::FormQueue ? "formset" : "simfq";
            const ToolResult r = RunTool({"lp", "-d", queue, "-o", "lumo-options=\"" + joined + "\"", "-o",
                                          std::string("media=") + c.pszMedia, dir.Path() + "/bolla.txt"});
            EXPECT_EQ(r.nStatus, 0) << r.strOutput;
        }
        return WaitForReceivedJob(before);
    }
};

TEST_P(RouteEqualityTest, FormAndTextLandAtThePrintableCornerOfTheSheet)
{
    const RouteCase& c = GetParam();
    const bool bLandscape = std::string(c.pszOrientation) == "L";
    const Reference reference = ReferenceFor(c);
    const auto job = Print(c);
    ASSERT_TRUE(job) << "the printer received nothing";
    EXPECT_EQ(job->MediaSize(), c.pszSize);
    const SheetReading reading = ReadPhysicalSheet(*job, 1, DPI);
    ASSERT_TRUE(reading.sheet) << reading.strError;
    const PhysicalSheet& sheet = *reading.sheet;
    const SheetBox formBox = FormBox(sheet);
    ASSERT_FALSE(formBox.Empty()) << "no form on the sheet: " << job->strDocument;
    const SheetBox textBox = TextBox(sheet, formBox);
    ASSERT_FALSE(textBox.Empty()) << "no character on the sheet: " << job->strDocument;

    // In the report's frame: its printable corner, the form from there, the
    // character at Lumo PDF's offset from the form.
    const SheetRectMm corner = bLandscape ? SheetRectMm{BOTTOM, LEFT, 0, 0} : SheetRectMm{LEFT, TOP, 0, 0};
    const SheetRectMm form = ToReport(InMm(sheet, formBox), bLandscape, sheet.cyMm);
    const SheetRectMm text = ToReport(InMm(sheet, textBox), bLandscape, sheet.cyMm);
    const SheetRectMm formExpected = {corner.x, corner.y, FORM_CX, FORM_CY};
    const std::string where = std::string("on the ") + (bLandscape ? "landscape " : "") + "sheet of " +
                              Text({0, 0, sheet.cxMm, sheet.cyMm}) + " (" + job->strDocument + "): form at " +
                              Text(InMm(sheet, formBox)) + ", expected " +
                              Text(ToSheet(formExpected, bLandscape, sheet.cyMm)) + "; character at " +
                              Text(InMm(sheet, textBox));
    EXPECT_NEAR(form.x, formExpected.x, TOLERANCE_MM) << where;
    EXPECT_NEAR(form.y, formExpected.y, TOLERANCE_MM) << where;
    EXPECT_NEAR(form.cx, FORM_CX, TOLERANCE_MM) << where;
    EXPECT_NEAR(form.cy, FORM_CY, TOLERANCE_MM) << where;

    // The character where the report puts it: from the form, and from the corner.
    const std::string offset = where + "; from the form's corner in the report " + Text({text.x - form.x, text.y - form.y, 0, 0}) +
                               ", in Lumo PDF " + Text({reference.dx, reference.dy, 0, 0});
    EXPECT_NEAR(text.x - form.x, reference.dx, TOLERANCE_MM) << offset;
    EXPECT_NEAR(text.y - form.y, reference.dy, TOLERANCE_MM) << offset;
    EXPECT_NEAR(text.x, corner.x + reference.dx, TOLERANCE_MM) << offset;
    EXPECT_NEAR(text.y, corner.y + reference.dy, TOLERANCE_MM) << offset;
}

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << RouteName(c.route) << " " << c.pszOrientation << " " << c.pszMedia;
}

std::vector<RouteCase> Cases()
{
    std::vector<RouteCase> cases;
    for (ROUTE route : {ROUTE::ProgramDefault, ROUTE::ProgramPrintTo, ROUTE::FormQueue, ROUTE::DriverlessFormQueue})
        for (const char* o : {"P", "L"}) {
            const bool bProgram = route == ROUTE::ProgramDefault || route == ROUTE::ProgramPrintTo;
            cases.push_back({route, o, bProgram ? "iso_a4_210x297mm" : "A4", "21000x29700"});
            cases.push_back({route, o, bProgram ? "na_letter_8.5x11in" : "Letter", "21590x27940"});
        }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Routes, RouteEqualityTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RouteCase>& info) {
                             return RouteName(info.param.route) + "_" + info.param.pszOrientation + "_" +
                                    (info.param.pszSize[2] == '0' ? "A4" : "Letter");
                         });

} // namespace
