// One report, one set of words, one printer: the first character and the
// form's corner land at the same point of the sheet whichever way the job
// went, as the printer received it. The printer is the server's simulator
// (3.4 mm side, 6.35 mm top and bottom margins); the routes are the program
// to the driverless queue (/p, /pt), lp to a form queue made with lumo.ppd
// and the printer's margins set in it, and lp to a driverless form queue
// (the driverless queue's own PPD with Lumo as its text filter).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>

#include "CupsServerTest.h"
#include "PdfReadBack.h"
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

// The printable area's corner as the simulator describes it, in points:
// 3.4 mm from the left, 6.35 mm from the top.
constexpr double LEFT = 340 * 72 / 2540.0;
constexpr double TOP = 635 * 72 / 2540.0;

std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// lumo.ppd with the simulator's margins set, as the README tells an
// administrator to set them: each *ImageableArea is left bottom right top.
std::string PpdWithMargins()
{
    std::istringstream in(ReadFile(LUMO_PPD));
    std::string out;
    const std::regex area(R"(^\*ImageableArea ([^/]+)/([^:]*): .*)");
    const std::map<std::string, std::pair<double, double>> sheets = {
        {"A4", {595.28, 841.89}}, {"Letter", {612, 792}}, {"Legal", {612, 1008}}, {"A3", {841.89, 1190.55}}};
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, m, area) && sheets.count(m[1])) {
            const auto [cx, cy] = sheets.at(m[1]);
            std::ostringstream s;
            s << "*ImageableArea " << m[1] << "/" << m[2] << ": \"" << LEFT << " " << TOP << " " << cx - LEFT << " "
              << cy - TOP << "\"";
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

struct Corner {
    double x = NAN, y = NAN;
};

// Points of the displayed page to the landscape sheet's frame, when the
// printer was sent the page turned to portrait.
Corner Turned(double x, double yBottom, double height)
{
    return {height - yBottom, x};
}

// The first word's top left corner, in the frame of the sheet as the report
// lays it (landscape for "L").
Corner FirstCharacter(const std::string& strPdf, bool bLandscape)
{
    const std::vector<PdfPage> pages = PdfPages(strPdf, "-f 1 -l 1");
    if (pages.empty() || pages[0].words.empty())
        return {};
    const PdfPage& page = pages[0];
    const PdfWord& word = page.words[0];
    // pdftotext gives the page's size unturned but its words turned: a word
    // that runs upwards is on a page sent turned to portrait.
    if (bLandscape && word.yMax - word.yMin > word.xMax - word.xMin)
        return Turned(word.xMin, word.yMax, std::max(page.width, page.height));
    return {word.xMin, word.yMin};
}

// The form's top left corner: the corner of what is dark on the first page,
// drawn at 144 dpi (half a point to a pixel).
Corner FormCorner(const std::string& strPdf, const std::string& strDir, bool bLandscape)
{
    const std::string base = strDir + "/render";
    CommandOutput("pdftoppm -r 144 -gray -f 1 -l 1 -singlefile '" + strPdf + "' '" + base + "'");
    const std::string pgm = ReadFile(base + ".pgm");
    std::istringstream in(pgm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    const size_t start = static_cast<size_t>(in.tellg());
    if (magic != "P5" || w <= 0 || h <= 0 || pgm.size() < start + static_cast<size_t>(w) * h)
        return {};
    int minX = w, minY = h, maxY = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (static_cast<unsigned char>(pgm[start + static_cast<size_t>(y) * w + x]) < 128) {
                minX = std::min(minX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    if (maxY < 0)
        return {};
    if (bLandscape && h > w)
        return Turned(minX / 2.0, (maxY + 1) / 2.0, h / 2.0);
    return {minX / 2.0, minY / 2.0};
}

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
    }

    void TearDown() override
    {
        RunTool({"lpadmin", "-x", "formset"});
        RunTool({"lpadmin", "-x", "simfq"});
        CupsServerTest::TearDown();
    }

    // Prints the report by the route and returns the job the printer received.
    std::optional<ReceivedJob> Print(const RouteCase& c)
    {
        // A form of 100 x 50 mm at the grid's corner, the text over it.
        const std::vector<std::string> words = {"1", c.pszOrientation, "couriernew", "n", "n", "10",
                                                "nero.bmp", "0", "0", "1000", "500"};
        std::string joined;
        for (const std::string& w : words)
            joined += (joined.empty() ? "" : " ") + w;
        const std::string report = dir.Write("bolla.txt", "ABC DEF\r\nGHI\r\n");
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
                                          std::string("media=") + c.pszMedia, report});
            EXPECT_EQ(r.nStatus, 0) << r.strOutput;
        }
        return WaitForReceivedJob(before);
    }
};

TEST_P(RouteEqualityTest, TextAndFormLandAtThePrintableCorner)
{
    const RouteCase& c = GetParam();
    const bool bLandscape = std::string(c.pszOrientation) == "L";
    const auto job = Print(c);
    ASSERT_TRUE(job) << "the printer received nothing";
    EXPECT_EQ(job->MediaSize(), c.pszSize);

    // Landscape turns the sheet a quarter to the left: its top edge is on
    // the left, so the printable corner is the top margin across and the
    // right margin down.
    const Corner corner = bLandscape ? Corner{TOP, LEFT} : Corner{LEFT, TOP};
    const Corner text = FirstCharacter(job->strDocument, bLandscape);
    EXPECT_NEAR(text.x, corner.x, 0.5) << job->strDocument;
    EXPECT_NEAR(text.y, corner.y, 0.5) << job->strDocument;
    const Corner form = FormCorner(job->strDocument, dir.Path(), bLandscape);
    EXPECT_NEAR(form.x, corner.x, 0.5) << job->strDocument;
    EXPECT_NEAR(form.y, corner.y, 0.5) << job->strDocument;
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
