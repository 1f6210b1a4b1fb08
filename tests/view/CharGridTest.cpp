/*
 * Checks how the view turns its settings and the sheet's width into a character cell, and how that
 * cell becomes a font. The grid tests fill in a CCartaView, attach a recording context of known
 * size and compare what ComputeCharGrid returns; the font test goes on to CreateGridFont and reads
 * the font back. Sizes are in twips, 1440 to the inch. Two tests change state that outlives them,
 * the application's chosen orientation and g_bFontWarningShown, and reset it at their end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/drawing/CDC.h"
#include "platform/framework/CWinApp.h"
#include "platform/system/Charset.h"
#include "view/CartaView.h"
#include "view/CharGrid.h"
#include "RecordingDC.h"

namespace {

// A row sets a pitch, or cpi with lpi, or neither above zero, which leaves the width to be found
// from maxColumns and the sheet. Orientation is 1 for portrait, 2 for landscape.
struct GridCase {
    const char* name;
    int pitch, cpi, lpi, maxColumns, orientation;
    BOOL winNT;
    int horzSizeMm;
    int cellWidth, lineHeight;
};

// Widths are cut to whole twips: pitch 17 gives 1440 / 17 = 84, and 80 columns over 203 mm give
// 11508 / 80 = 143. The NT rows expect a twentieth less, that part rounded down: 96 - 4 = 92.
// Eight lines per inch give 1440 / 8 = 180, six give 240; landscape alone brings 180 only in the
// automatic rows.
TEST(CharGridTest, CellWidthAndLineHeight)
{
    const GridCase cases[] = {
        {"pitch 10", 10, 0, 0, 0, 1, FALSE, 210, 144, 240},
        {"pitch 10 NT", 10, 0, 0, 0, 1, TRUE, 210, 137, 240},
        {"pitch 12", 12, 0, 0, 0, 2, FALSE, 210, 120, 240},
        {"pitch 12 NT", 12, 0, 0, 0, 1, TRUE, 210, 114, 240},
        {"pitch 15", 15, 0, 0, 0, 1, FALSE, 210, 96, 240},
        {"pitch 15 NT", 15, 0, 0, 0, 1, TRUE, 210, 92, 240},
        {"pitch 17", 17, 0, 0, 0, 1, FALSE, 210, 84, 240},
        {"code 1208", 0, 12, 8, 0, 1, FALSE, 210, 120, 180},
        {"code 1006", 0, 10, 6, 0, 2, FALSE, 210, 144, 240},
        {"auto portrait", 0, 0, 0, 80, 1, FALSE, 203, 143, 240},
        {"auto NT", 0, 0, 0, 80, 1, TRUE, 203, 136, 240},
        {"auto landscape", 0, 0, 0, 80, 2, FALSE, 203, 143, 180},
        {"auto 132 landscape", 0, 0, 0, 132, 2, FALSE, 297, 127, 180},
        // no measured line: 80 columns instead of a division by zero
        {"auto unmeasured", 0, 0, 0, 0, 1, FALSE, 203, 143, 240},
        {"negative pitch is automatic", -5, 0, 0, 80, 1, FALSE, 203, 143, 240},
        {"clamped width", 0, 2000, 6, 0, 1, FALSE, 210, 1, 240},
        {"clamped height", 0, 10, 2000, 0, 1, FALSE, 210, 144, 1},
        {"no lines per inch", 0, 10, 0, 0, 1, FALSE, 210, 144, 240},
    };
    for (const GridCase& c : cases) {
        CCartaView view;
        view.m_nPitch = c.pitch;
        view.m_nCpi = c.cpi;
        view.m_nLpi = c.lpi;
        view.m_nMaxColumns = c.maxColumns;
        view.m_nOrientation = c.orientation;
        view.m_bWinNT = c.winNT;
        CDC dc;
        dc.Attach(AfxCreateRecordingDC(254, c.horzSizeMm, 297));
        const CCharGrid grid = view.ComputeCharGrid(&dc);
        // At 2000 per inch the division 1440 / 2000 gives 0, so the clamped rows expect 1.
        EXPECT_EQ(grid.nCellWidth, c.cellWidth) << c.name;
        EXPECT_EQ(grid.nLineHeight, c.lineHeight) << c.name;
    }
}

// Landscape chosen in Print Setup is the orientation the job prints in: the
// automatic pitch spaces its lines as for any landscape job.
TEST(CharGridTest, AutomaticLinesFollowTheOrientationChosenInPrintSetup)
{
    CWinApp* pApp = AfxGetApp();
    ASSERT_NE(pApp, nullptr);
    CCartaView view;
    view.m_nMaxColumns = 80;
    view.m_nOrientation = 1;
    CDC dc;
    dc.Attach(AfxCreateRecordingDC(254, 203, 297));
    EXPECT_EQ(view.ComputeCharGrid(&dc).nLineHeight, 240);
    // The view still says portrait (1): the application's choice must win over it.
    pApp->m_nChosenOrientation = 2;
    EXPECT_EQ(view.ComputeCharGrid(&dc).nLineHeight, 180);
    // The application object is shared with other tests. The checks above are EXPECT, which
    // carries on after a failure, so this reset is still reached.
    pApp->m_nChosenOrientation = 0;
}

// With both flags set, ANSI wins over OEM; with neither, the default set is used.
TEST(CharGridTest, CharacterSet)
{
    struct Case {
        BOOL oem, ansi;
        BYTE charset;
    } cases[] = {{FALSE, FALSE, DEFAULT_CHARSET}, {TRUE, FALSE, OEM_CHARSET}, {FALSE, TRUE, ANSI_CHARSET}, {TRUE, TRUE, ANSI_CHARSET}};
    for (const Case& c : cases) {
        CCartaView view;
        view.m_nPitch = 10;
        view.m_bOemCharset = c.oem;
        view.m_bAnsiCharset = c.ansi;
        CDC dc;
        dc.Attach(AfxCreateRecordingDC(254, 210, 297));
        EXPECT_EQ(view.ComputeCharGrid(&dc).nCharSet, c.charset);
    }
}

// The deviation is a percentage of the requested width, cut towards zero: 136 to 144 is 800 / 136
// = 5, 136 to 120 is -1600 / 136 = -11. The painter warns from 6 up and not for narrower fonts,
// the screen for anything but 0.
TEST(CharGridTest, DeviationAndWarningRules)
{
    struct Case {
        int requested, obtained, deviation;
        BOOL painter, screen;
    } cases[] = {
        {136, 144, 5, FALSE, TRUE},   {136, 145, 6, TRUE, TRUE},   {136, 120, -11, FALSE, TRUE},
        {143, 144, 0, FALSE, FALSE},  {144, 144, 0, FALSE, FALSE}, {1, 3, 200, TRUE, TRUE},
    };
    // The painter's answer depends on this global, so it must start FALSE. Asking does not set it:
    // the last row still expects a warning after an earlier one.
    g_bFontWarningShown = FALSE;
    for (const Case& c : cases) {
        const int deviation = FontDeviation(c.requested, c.obtained);
        EXPECT_EQ(deviation, c.deviation) << c.requested << " " << c.obtained;
        EXPECT_EQ(PainterWarnsAbout(deviation), c.painter) << c.requested << " " << c.obtained;
        EXPECT_EQ(ScreenWarnsAbout(deviation), c.screen) << c.requested << " " << c.obtained;
    }
    // Once the painter has warned, it never warns again; the screen still does.
    g_bFontWarningShown = TRUE;
    EXPECT_FALSE(PainterWarnsAbout(6));
    EXPECT_TRUE(ScreenWarnsAbout(6));
    g_bFontWarningShown = FALSE;
}

TEST(CharGridTest, GridFontsCarryTheSettings)
{
    CCartaView view;
    view.m_nPitch = 12;
    view.m_bItalic = 1;
    view.m_bOemCharset = TRUE;
    std::strcpy(view.m_szFaceName, "Courier");
    CDC dc;
    dc.Attach(AfxCreateRecordingDC(254, 210, 297));
    const CCharGrid grid = view.ComputeCharGrid(&dc);
    CFont font;
    // Weight and underline are arguments, so one grid can serve several fonts; italic and face
    // name are taken from the view.
    view.CreateGridFont(font, grid, FW_SEMIBOLD, TRUE);
    LOGFONTA lf{};
    // ASSERT, since lf would otherwise hold only zeros and the checks below would mean nothing.
    ASSERT_TRUE(GetLogFont(font, &lf));
    EXPECT_EQ(lf.lfHeight, 240);
    EXPECT_EQ(lf.lfWidth, 120);
    EXPECT_EQ(lf.lfWeight, FW_SEMIBOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_EQ(lf.lfCharSet, OEM_CHARSET);
    EXPECT_EQ(lf.lfPitchAndFamily, 0);
    EXPECT_STREQ(lf.lfFaceName, "Courier");
}

} // namespace
