// The sheets of a queue's PPD as the filter reads them: the margins of the
// job's sheet, else of the default, and the default paper.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "platform/spool/PpdSheets.h"

namespace {

const char* const PPD = "*PPD-Adobe: \"4.3\"\r\n"
                        "*% a comment *ImageableArea A4/A4: \"1 2 3 4\"\n"
                        "*DefaultPageSize: Letter\n"
                        "*ImageableArea A4/A4: \"9.64 18 585.64 823.89\"\n"
                        "*ImageableArea Letter/US Letter: \"18 36 594 756\"\n"
                        "*ImageableArea Bad/Bad: \"1 2 x\"\n"
                        "*PaperDimension A4/A4: \"595.28 841.89\"\n"
                        "*PaperDimension Letter/US Letter: \"612 792\"\n";

struct MarginCase {
    const char* pszName;
    int cxHmm, cyHmm;
    SHEETMARGINS expected;
};

class PpdSheetsTest : public ::testing::TestWithParam<MarginCase> {
protected:
    TempDir dir;
};

TEST_P(PpdSheetsTest, MarginsOfTheSheetElseOfTheDefault)
{
    CPpdSheets sheets;
    std::string strError;
    ASSERT_TRUE(sheets.Read(dir.Write("q.ppd", PPD), strError)) << strError;
    EXPECT_EQ(sheets.DefaultSize(), "Letter");
    const MarginCase& c = GetParam();
    const SHEETMARGINS m = sheets.Margins(c.cxHmm, c.cyHmm);
    EXPECT_EQ(m.left, c.expected.left);
    EXPECT_EQ(m.top, c.expected.top);
    EXPECT_EQ(m.right, c.expected.right);
    EXPECT_EQ(m.bottom, c.expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(Sheets, PpdSheetsTest,
                         ::testing::Values(MarginCase{"A4", 21000, 29700, {340, 635, 340, 635}},
                                           MarginCase{"Letter", 21590, 27940, {635, 1270, 635, 1270}},
                                           // A sheet the file does not have: the default's.
                                           MarginCase{"A5", 14800, 21000, {635, 1270, 635, 1270}}),
                         [](const ::testing::TestParamInfo<MarginCase>& info) { return info.param.pszName; });

TEST(PpdSheetsFileTest, NoFileNoSheetsAndLongLinesAreSkipped)
{
    TempDir dir;
    CPpdSheets sheets;
    std::string strError;
    EXPECT_FALSE(sheets.Read(dir.Path() + "/missing.ppd", strError));
    EXPECT_EQ(strError, dir.Path() + "/missing.ppd: No such file or directory");

    // A line longer than the bound is no line of the file's; what follows still is.
    const std::string text = "*ImageableArea A4/A4: \"" + std::string(100000, '1') + "\"\n" +
                             "*DefaultPageSize: A4\n*ImageableArea A4/A4: \"10 20 585.28 821.89\"\n"
                             "*PaperDimension A4/A4: \"595.28 841.89\"\n";
    ASSERT_TRUE(sheets.Read(dir.Write("long.ppd", text), strError)) << strError;
    const SHEETMARGINS m = sheets.Margins(21000, 29700);
    EXPECT_EQ(m.left, 353);
    EXPECT_EQ(m.top, 706);

    // A file with no sheets: no margins, no default.
    ASSERT_TRUE(sheets.Read(dir.Write("empty.ppd", "*PPD-Adobe: \"4.3\"\n"), strError));
    EXPECT_EQ(sheets.DefaultSize(), "");
    EXPECT_EQ(sheets.Margins(21000, 29700).left, 0);
}

// A PPD of 274,185 sheet names, each line short, the whole just within the
// 8 MiB the reader takes: every sheet is kept, a name given again keeps its
// last values, and the default's margins are found.
TEST(PpdSheetsFileTest, MostSheetNamesAFileCanHold)
{
    constexpr int kSheets = 274185;
    std::string text = "*PPD-Adobe: \"4.3\"\n*DefaultPageSize: 274184\n";
    for (int n = 0; n < kSheets; ++n)
        text += "*PaperDimension " + std::to_string(n) + ": \"" + (n == 0 ? "595 842" : "1 1") + "\"\n";
    text += "*ImageableArea 0: \"1 2 3 4\"\n*ImageableArea 0: \"10 20 585 822\"\n";
    text += "*ImageableArea 274184: \"20 30 575 812\"\n*PaperDimension 274184: \"595 842\"\n";
    ASSERT_LT(text.size(), 8u << 20);
    TempDir dir;
    CPpdSheets sheets;
    std::string strError;
    ASSERT_TRUE(sheets.Read(dir.Write("big.ppd", text), strError)) << strError;
    EXPECT_EQ(sheets.DefaultSize(), "274184");
    // The first sheet of that size is sheet 0, as it now stands.
    const SHEETMARGINS first = sheets.Margins(20990, 29704);
    EXPECT_EQ(first.left, 353);
    EXPECT_EQ(first.top, 706);
    // A size no sheet has: the default's, the last name of the file.
    const SHEETMARGINS fallback = sheets.Margins(10000, 10000);
    EXPECT_EQ(fallback.left, 706);
    EXPECT_EQ(fallback.bottom, 1058);
}

} // namespace
