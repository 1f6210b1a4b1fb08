// The reader of the physical sheet, proved on the server's printers without
// Lumo: a PDF the test writes itself, a black rectangle at a known place from
// the sheet's top-left corner, comes out at that place whichever printer it
// goes to (PDF, PWG raster in both grey types, Apple raster, PostScript),
// on A4 and Letter; a job's copies are counted; a page the printer would
// turn by its own choice is refused with that reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CupsServerTest.h"
#include "PhysicalSheet.h"
#include "ReceivedJob.h"

namespace {

// The rectangle, in millimetres from the sheet's top-left corner.
constexpr SheetRectMm RECTANGLE = {20, 30, 50, 30};

struct Paper {
    const char* pszMedia; // for lp -o media=
    double cxMm, cyMm;
    double cxPt, cyPt; // the page that fills it
};

constexpr Paper A4 = {"A4", 210, 297, 595.276, 841.89};
constexpr Paper LETTER = {"Letter", 215.9, 279.4, 612, 792};

// A PDF of one page of cxPt x cyPt points turned by nRotate, black where
// rect is on the page as it is drawn (after the turn), nothing else.
std::string RectanglePdf(double cxPt, double cyPt, const SheetRectMm& rect, int nRotate = 0)
{
    const double k = 72 / 25.4;
    // The rectangle in the page's own space: a quarter turn clockwise
    // (/Rotate 90) shows the page's left edge on top.
    double x = rect.x * k, y = cyPt - (rect.y + rect.cy) * k, cx = rect.cx * k, cy = rect.cy * k;
    if (nRotate == 90)
        x = rect.y * k, y = rect.x * k, cx = rect.cy * k, cy = rect.cx * k;
    char content[128];
    std::snprintf(content, sizeof content, "0 g %.3f %.3f %.3f %.3f re f\n", x, y, cx, cy);
    char page[160];
    std::snprintf(page, sizeof page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %.3f %.3f] /Rotate %d /Contents 4 0 R >>",
                  cxPt, cyPt, nRotate);
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page,
        "<< /Length " + std::to_string(std::string(content).size()) + " >>\nstream\n" + content + "endstream"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Where a box lies, in millimetres, for the failure messages.
std::string InMm(const PhysicalSheet& sheet, const SheetBox& box)
{
    char text[96];
    std::snprintf(text, sizeof text, "x %.2f y %.2f, %.2f x %.2f mm", sheet.Mm(box.x), sheet.Mm(box.y),
                  sheet.Mm(box.cx), sheet.Mm(box.cy));
    return text;
}

// The box's edges at the rectangle's, within dTolerance pixels.
void ExpectAt(const PhysicalSheet& sheet, const SheetBox& box, const SheetRectMm& rect, double dTolerance,
              const std::string& strWhat)
{
    const double px = sheet.dDpi / 25.4;
    const std::string where = strWhat + ": the rectangle is at " + InMm(sheet, box) + ", not at " +
                              InMm(sheet, sheet.Box(rect));
    EXPECT_NEAR(box.x, rect.x * px, dTolerance) << where;
    EXPECT_NEAR(box.y, rect.y * px, dTolerance) << where;
    EXPECT_NEAR(box.Right(), (rect.x + rect.cx) * px, dTolerance) << where;
    EXPECT_NEAR(box.Bottom(), (rect.y + rect.cy) * px, dTolerance) << where;
}

struct QueueCase {
    const char* pszName;
    const char* pszQueue;
    SIMULATOR printer;
    const char* pszFormat; // what the printer must receive
    const char* pszOption; // an lp option of the case's own, or empty
    const char* pszRead; // what the reader must have read
};

void PrintTo(const QueueCase& c, std::ostream* os)
{
    *os << c.pszName;
}

const QueueCase QUEUES[] = {
    {"Pdf", "sim", SIMULATOR::Pdf, "application/pdf", "", "application/pdf"},
    // PWG's sgray_8: 0 black.
    {"PwgGrey", "simpwg", SIMULATOR::PwgRaster, "image/pwg-raster", "", "image/pwg-raster, SW 8 bits"},
    // PWG's black_1 (one bit a pixel, 1 black), which CUPS makes for bi-level.
    {"PwgBlack1", "simpwg", SIMULATOR::PwgRaster, "image/pwg-raster", "print-color-mode=bi-level",
     "image/pwg-raster, K 1 bit"},
    // Apple raster's W8, which libcups reads as sgray.
    {"AppleRaster", "simurf", SIMULATOR::AppleRaster, "image/urf", "", "image/urf, SW 8 bits"},
    {"PostScript", "simps", SIMULATOR::PostScript, "application/postscript", "", "application/postscript"},
};

class PhysicalSheetTest : public CupsServerTest {
protected:
    // Prints the PDF on the queue and returns what its printer received.
    std::optional<ReceivedJob> Print(const QueueCase& c, const std::string& strPdf, const char* pszMedia,
                                     const std::vector<std::string>& more = {})
    {
        const int before = LastReceivedJobNumber(c.printer);
        std::vector<std::string> lp = {"lp", "-d", c.pszQueue, "-o", std::string("media=") + pszMedia,
                                       "-o", "print-scaling=none"};
        if (*c.pszOption)
            lp.insert(lp.end(), {"-o", c.pszOption});
        lp.insert(lp.end(), more.begin(), more.end());
        lp.push_back(strPdf);
        const ToolResult r = RunTool(lp);
        EXPECT_EQ(r.nStatus, 0) << r.strOutput;
        auto job = WaitForReceivedJob(before, 60, c.printer);
        if (job) {
            EXPECT_EQ(job->strFormat, c.pszFormat) << job->strDocument;
        }
        return job;
    }
};

class SheetPlacementTest : public PhysicalSheetTest,
                           public ::testing::WithParamInterface<std::tuple<QueueCase, Paper>> {};

TEST_P(SheetPlacementTest, TheRectangleComesOutWhereThePageHasIt)
{
    const auto& [c, paper] = GetParam();
    const std::string pdf = dir.Write("rectangle.pdf", RectanglePdf(paper.cxPt, paper.cyPt, RECTANGLE));
    const auto job = Print(c, pdf, paper.pszMedia);
    ASSERT_TRUE(job) << "the printer received nothing";
    // Only the rectangle's neighbourhood is drawn.
    const SheetRectMm around = {RECTANGLE.x - 10, RECTANGLE.y - 10, RECTANGLE.cx + 20, RECTANGLE.cy + 20};
    const SheetReading reading = ReadPhysicalSheet(*job, 1, 600, around);
    ASSERT_TRUE(reading.sheet) << reading.strError;
    const PhysicalSheet& sheet = *reading.sheet;
    EXPECT_EQ(sheet.strRead, c.pszRead);
    // The sheet is the paper asked for (PostScript's generic A4 is 595 x 842 points).
    EXPECT_NEAR(sheet.cxMm, paper.cxMm, 0.5) << job->strDocument;
    EXPECT_NEAR(sheet.cyMm, paper.cyMm, 0.5) << job->strDocument;
    ExpectAt(sheet, sheet.DarkBox(), RECTANGLE, 2, job->strDocument);
}

INSTANTIATE_TEST_SUITE_P(Printers, SheetPlacementTest, ::testing::Combine(::testing::ValuesIn(QUEUES),
                                                                          ::testing::Values(A4, LETTER)),
                         [](const ::testing::TestParamInfo<std::tuple<QueueCase, Paper>>& info) {
                             return std::string(std::get<0>(info.param).pszName) + "_" +
                                    std::get<1>(info.param).pszMedia;
                         });

class SheetCopiesTest : public PhysicalSheetTest, public ::testing::WithParamInterface<QueueCase> {};

// Copies come out as the job's copies attribute (PDF), as pages of the
// raster, or as the PostScript's own NumCopies: every way, two sheets, each
// with the rectangle (read at a low resolution: placement is the test above).
TEST_P(SheetCopiesTest, TwoCopiesAreTwoSheets)
{
    const QueueCase& c = GetParam();
    const std::string pdf = dir.Write("rectangle.pdf", RectanglePdf(A4.cxPt, A4.cyPt, RECTANGLE));
    const auto job = Print(c, pdf, A4.pszMedia, {"-n", "2"});
    ASSERT_TRUE(job) << "the printer received nothing";
    const int pages = ReceivedPages(*job);
    EXPECT_EQ(pages * job->Copies(), 2) << pages << " pages, copies " << job->Copies() << ": " << job->strDocument;
    const SheetReading reading = ReadPhysicalSheet(*job, 1, 100);
    ASSERT_TRUE(reading.sheet) << reading.strError;
    ExpectAt(*reading.sheet, reading.sheet->DarkBox(), RECTANGLE, 2, job->strDocument);
}

INSTANTIATE_TEST_SUITE_P(Printers, SheetCopiesTest, ::testing::ValuesIn(QUEUES),
                         [](const ::testing::TestParamInfo<QueueCase>& info) { return info.param.pszName; });

// A received PDF read as it lies in the printer's folder, with the paper the
// job asked for.
ReceivedJob PdfJob(const std::string& strPdf, const char* pszMedia)
{
    ReceivedJob job;
    job.strDocument = strPdf;
    job.strFormat = "application/pdf";
    job.attributes["media"] = pszMedia;
    return job;
}

using SheetReaderTest = CupsServerTest;

TEST_F(SheetReaderTest, APageTurnedAgainstItsPaperIsNotGuessed)
{
    // A landscape page, and a portrait one turned by /Rotate: both landscape on A4.
    for (const auto& [name, pdf] : {std::pair{"landscape", RectanglePdf(A4.cyPt, A4.cxPt, RECTANGLE)},
                                    std::pair{"rotated", RectanglePdf(A4.cxPt, A4.cyPt, RECTANGLE, 90)}}) {
        const ReceivedJob job = PdfJob(dir.Write(std::string(name) + ".pdf", pdf), "iso_a4_210x297mm");
        const SheetReading reading = ReadPhysicalSheet(job, 1, 100);
        EXPECT_FALSE(reading.sheet) << name;
        EXPECT_NE(reading.strError.find("the printer would turn it by its own choice"), std::string::npos)
            << name << ": " << reading.strError;
    }
}

TEST_F(SheetReaderTest, APageOfAnotherSizeIsNotGuessed)
{
    const ReceivedJob job = PdfJob(dir.Write("letter.pdf", RectanglePdf(LETTER.cxPt, LETTER.cyPt, RECTANGLE)),
                                   "iso_a4_210x297mm");
    const SheetReading reading = ReadPhysicalSheet(job, 1, 100);
    EXPECT_FALSE(reading.sheet);
    EXPECT_NE(reading.strError.find("is not the size of its paper of 210.00 x 297.00 mm"), std::string::npos)
        << reading.strError;
}

TEST_F(SheetReaderTest, ALandscapePageTurnedByRotateIsReadAsItIsShown)
{
    // The page is landscape in its own space and shown portrait: pdftoppm applies /Rotate.
    const ReceivedJob job = PdfJob(dir.Write("turned.pdf", RectanglePdf(A4.cyPt, A4.cxPt, RECTANGLE, 90)),
                                   "iso_a4_210x297mm");
    const SheetReading reading = ReadPhysicalSheet(job, 1, 150);
    ASSERT_TRUE(reading.sheet) << reading.strError;
    EXPECT_NEAR(reading.sheet->cxMm, 210, 0.1);
    ExpectAt(*reading.sheet, reading.sheet->DarkBox(), RECTANGLE, 1, job.strDocument);
}

TEST_F(SheetReaderTest, TurnedClockwiseTheLeftEdgeIsOnTop)
{
    const ReceivedJob job = PdfJob(dir.Write("a4.pdf", RectanglePdf(A4.cxPt, A4.cyPt, RECTANGLE)), "iso_a4_210x297mm");
    const SheetReading reading = ReadPhysicalSheet(job, 1, 150, SheetRectMm{0, 0, 105, 297});
    ASSERT_TRUE(reading.sheet) << reading.strError;
    const PhysicalSheet turned = reading.sheet->TurnedClockwise();
    EXPECT_NEAR(turned.cxMm, 297, 0.1);
    EXPECT_NEAR(turned.cyMm, 210, 0.1);
    // The rectangle's bottom edge is now its left one, 297 - 60 mm from the left.
    ExpectAt(turned, turned.DarkBox(), SheetRectMm{297 - 60, 20, 30, 50}, 1, job.strDocument);
    EXPECT_EQ(turned.At(turned.Pixels(240), turned.Pixels(40)), 0);
    EXPECT_EQ(turned.At(turned.Pixels(230), turned.Pixels(40)), 255);
}

} // namespace
