// The CUPS store's device mode against what lpoptions saves, both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "CupsServerTest.h"
#include "platform/spool/CupsPrinterStore.h"
#include "platform/spool/PaperSizes.h"
#include "platform/system/SystemError.h"
#include "platform/spool/SystemPrinterStore.h"

namespace {

using CupsPrinterStoreTest = CupsServerTest;

// Stops at CCHFORMNAME bytes, so a name that fills the whole array without a terminating null is
// still read within its bounds.
std::string Form(const DEVMODEA& dm)
{
    const auto* form = reinterpret_cast<const char*>(dm.dmFormName);
    return std::string(form, strnlen(form, CCHFORMNAME));
}

// The *DefaultPageSize of a queue's PPD file, where cupsd keeps it.
std::string DefaultPageSizeInPpd(const std::string& queue)
{
    std::ifstream in(std::string(LUMO_CUPSD_DIR) + "/server/ppd/" + queue + ".ppd");
    const std::string key = "*DefaultPageSize: ";
    std::string line;
    // The key is 18 characters long. In "*DefaultPageSize: A4" followed by a carriage return, the
    // last character kept is at index 19, so the length is 19 + 1 - 18 = 2 and the result is "A4".
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size(), line.find_last_not_of(" \r") + 1 - key.size());
    // Reached when the file cannot be opened as well as when it has no such line.
    return {};
}

// Uses EXPECT because gtest's fatal assertions need a function returning void. After a failed read
// the caller still gets the structure and its own checks run on it.
DEVMODEA Read(const std::string& queue, BOOL* pbDefault = nullptr)
{
    CCupsPrinterStore store;
    DEVMODEA dm{};
    std::memset(&dm, 0x5A, sizeof dm); // nothing of the caller's may be left over
    // Neither TRUE nor FALSE, so a store that leaves the flag unset fails the callers that compare
    // it.
    BOOL bDefault = -1;
    EXPECT_TRUE(store.ReadSettings(queue, dm, bDefault)) << queue;
    if (pbDefault)
        *pbDefault = bDefault;
    return dm;
}

TEST_F(CupsPrinterStoreTest, NothingSavedReadsAsThePrintersDefaults)
{
    // The test server sets q1's default size to A4; q2 has the default its
    // driver was made with, which only its PPD file on the server tells.
    const PAPERSIZE* q2Paper = AfxPaperFromName(DefaultPageSizeInPpd("q2"));
    // Fatal, because the table below dereferences the entry.
    ASSERT_NE(q2Paper, nullptr);
    struct Case {
        const char* queue;
        short paper;
        const char* form;
    } cases[] = {{"q1", DMPAPER_A4, "iso_a4_210x297mm"}, {"q2", q2Paper->nPaper, q2Paper->pszPwg}};
    for (const Case& c : cases) {
        BOOL bDefault = -1;
        const DEVMODEA dm = Read(c.queue, &bDefault);
        EXPECT_EQ(bDefault, FALSE);
        EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), c.queue);
        EXPECT_EQ(dm.dmSize, 156);
        EXPECT_EQ(dm.dmSpecVersion, 0x0401);
        EXPECT_EQ(dm.dmDriverExtra, 0);
        EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
        EXPECT_EQ(dm.dmCopies, 1);
        EXPECT_EQ(dm.dmPaperSize, c.paper);
        EXPECT_EQ(Form(dm), c.form);
        EXPECT_EQ(dm.dmColor, DMCOLOR_COLOR);
        // An exact match: duplex, width and length must have no bit here. The zeros checked below
        // show that those fields were cleared too, since Read fills the structure with 0x5A first.
        EXPECT_EQ(dm.dmFields, DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE | DM_FORMNAME | DM_COLOR);
        EXPECT_EQ(dm.dmDuplex, 0); // the driver has no duplex default
        EXPECT_EQ(dm.dmPaperWidth, 0);
        EXPECT_EQ(dm.dmPelsWidth, 0u);
    }
    BOOL bDefault = FALSE;
    // This saves a default for the user, not on the server. The flag must then follow the queue
    // asked about: TRUE for q2, still FALSE for q1.
    ASSERT_EQ(RunTool({"lpoptions", "-d", "q2"}).nStatus, 0);
    Read("q2", &bDefault);
    EXPECT_EQ(bDefault, TRUE);
    Read("q1", &bDefault);
    EXPECT_EQ(bDefault, FALSE);
}

// Each row is saved by lpoptions and read back through the store. Orientation 3 is portrait (1),
// while 4 and 5, the two landscape directions, both become 2; copies=0 reads as 1. A media name
// keeps its saved spelling in dmFormName up to a comma, so "Letter,Tray1" gives the form "Letter"
// and DMPAPER_LETTER.
TEST_F(CupsPrinterStoreTest, SavedOptionsBecomeDeviceModeFields)
{
    struct Case {
        std::vector<std::string> options; // as given to lpoptions -o
        // A duplex of 0 stands for no saved sides option, and DM_DUPLEX must then be absent. 1, 2
        // and 3 are one-sided, long edge and short edge.
        short orientation, copies, paper, duplex, color;
        std::string form;
        DWORD extraFields; // beyond orientation, copies, paper, form and colour
    } cases[] = {
        {{"orientation-requested=4"}, 2, 1, DMPAPER_A4, 0, 2, "iso_a4_210x297mm", 0},
        {{"orientation-requested=3"}, 1, 1, DMPAPER_A4, 0, 2, "iso_a4_210x297mm", 0},
        {{"orientation-requested=5"}, 2, 1, DMPAPER_A4, 0, 2, "iso_a4_210x297mm", 0},
        {{"landscape"}, 2, 1, DMPAPER_A4, 0, 2, "iso_a4_210x297mm", 0},
        {{"copies=5"}, 1, 5, DMPAPER_A4, 0, 2, "iso_a4_210x297mm", 0},
        {{"copies=0"}, 1, 1, DMPAPER_A4, 0, 2, "iso_a4_210x297mm", 0},
        {{"media=Letter"}, 1, 1, DMPAPER_LETTER, 0, 2, "Letter", 0},
        {{"media=na_legal_8.5x14in"}, 1, 1, DMPAPER_LEGAL, 0, 2, "na_legal_8.5x14in", 0},
        {{"media=A3"}, 1, 1, DMPAPER_A3, 0, 2, "A3", 0},
        {{"media=iso-a5"}, 1, 1, DMPAPER_A5, 0, 2, "iso-a5", 0},
        {{"media=Executive"}, 1, 1, DMPAPER_EXECUTIVE, 0, 2, "Executive", 0},
        {{"media=B5"}, 1, 1, DMPAPER_B5, 0, 2, "B5", 0},
        {{"media=Letter,Tray1"}, 1, 1, DMPAPER_LETTER, 0, 2, "Letter", 0},
        {{"PageSize=Legal"}, 1, 1, DMPAPER_LEGAL, 0, 2, "Legal", 0},
        {{"sides=one-sided"}, 1, 1, DMPAPER_A4, 1, 2, "iso_a4_210x297mm", DM_DUPLEX},
        {{"sides=two-sided-long-edge"}, 1, 1, DMPAPER_A4, 2, 2, "iso_a4_210x297mm", DM_DUPLEX},
        {{"sides=two-sided-short-edge"}, 1, 1, DMPAPER_A4, 3, 2, "iso_a4_210x297mm", DM_DUPLEX},
        {{"print-color-mode=monochrome"}, 1, 1, DMPAPER_A4, 0, 1, "iso_a4_210x297mm", 0},
        {{"orientation-requested=4", "copies=2", "media=Legal", "sides=two-sided-short-edge",
          "print-color-mode=monochrome"},
         2, 2, DMPAPER_LEGAL, 3, 1, "Legal", DM_DUPLEX},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"lpoptions", "-p", "q1"};
        for (const std::string& o : c.options) {
            args.push_back("-o");
            args.push_back(o);
        }
        // lpoptions adds to what is already saved for a queue. Without this, copies=5 from one row
        // would still be there when a later row expects one copy.
        std::remove(SavedFile().c_str());
        ASSERT_EQ(RunTool(args).nStatus, 0);
        const DEVMODEA dm = Read("q1");
        // Only the first option labels a failure, so "orientation-requested=4" can mean the first
        // row or the last, combined one.
        const std::string what = c.options[0];
        EXPECT_EQ(dm.dmOrientation, c.orientation) << what;
        EXPECT_EQ(dm.dmCopies, c.copies) << what;
        EXPECT_EQ(dm.dmPaperSize, c.paper) << what;
        EXPECT_EQ(Form(dm), c.form) << what;
        EXPECT_EQ(dm.dmDuplex, c.duplex) << what;
        EXPECT_EQ(dm.dmColor, c.color) << what;
        EXPECT_EQ(dm.dmFields, DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE | DM_FORMNAME | DM_COLOR | c.extraFields)
            << what;
    }
}

TEST_F(CupsPrinterStoreTest, SizesWithoutANumberAndLongNames)
{
    ASSERT_EQ(RunTool({"lpoptions", "-p", "q1", "-o", "media=na_index-4x6_4x6in"}).nStatus, 0);
    DEVMODEA dm = Read("q1");
    // A 4 by 6 inch card has no DMPAPER number of its own, so its size has to travel in the width
    // and length: 4 x 254 = 1016 and 6 x 254 = 1524.
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_USER);
    EXPECT_EQ(dm.dmPaperWidth, 1016);  // tenths of a millimetre
    EXPECT_EQ(dm.dmPaperLength, 1524);
    EXPECT_EQ(dm.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH), DM_PAPERWIDTH | DM_PAPERLENGTH);

    // 43 characters, but dmFormName has 32 bytes including the null, so the first 31 survive,
    // ending in "has-hea". No paper is known by this name, so DM_PAPERSIZE must be missing while
    // DM_FORMNAME stays.
    const std::string longName = "a-media-name-no-printer-has-heard-of-before";
    ASSERT_EQ(RunTool({"lpoptions", "-p", "q1", "-o", "media=" + longName}).nStatus, 0);
    dm = Read("q1");
    EXPECT_EQ(Form(dm), longName.substr(0, 31));
    EXPECT_EQ(dm.dmFormName[31], 0);
    EXPECT_EQ(dm.dmFields & (DM_PAPERSIZE | DM_FORMNAME), DM_FORMNAME);
}

// The device mode comes from a read, so its dmFields already names orientation, copies, paper,
// form and colour; the flags alone cannot tell which one was changed. In the paper row the form
// name still says A4, and in the form row the paper number still does, so whichever of the two
// differs must decide the media value.
TEST_F(CupsPrinterStoreTest, OnlyTheFieldsThatDifferAreSaved)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(DEVMODEA&);
        const char* option;
        const char* value;
    } cases[] = {
        {"orientation", [](DEVMODEA& dm) { dm.dmOrientation = DMORIENT_LANDSCAPE; }, "orientation-requested", "4"},
        {"copies", [](DEVMODEA& dm) { dm.dmCopies = 4; }, "copies", "4"},
        {"paper", [](DEVMODEA& dm) { dm.dmPaperSize = DMPAPER_LETTER; }, "media", "na_letter_8.5x11in"},
        {"form", [](DEVMODEA& dm) { std::strcpy(reinterpret_cast<char*>(dm.dmFormName), "Legal"); }, "media",
         "Legal"},
        {"duplex", [](DEVMODEA& dm) { dm.dmDuplex = DMDUP_HORIZONTAL; dm.dmFields |= DM_DUPLEX; }, "sides",
         "two-sided-short-edge"},
        {"colour", [](DEVMODEA& dm) { dm.dmColor = DMCOLOR_MONOCHROME; }, "print-color-mode", "monochrome"},
    };
    for (const Case& c : cases) {
        // Has to come before the read, or the previous row's option would count among the current
        // settings and stay in the saved line.
        std::remove(SavedFile().c_str());
        DEVMODEA dm = Read("q1");
        c.change(dm);
        CCupsPrinterStore store;
        ASSERT_TRUE(store.WriteSettings("q1", dm, FALSE)) << c.what;
        EXPECT_EQ(LpOptions("q1")[c.option], c.value) << c.what;
        // The saved line holds that one option and nothing else.
        EXPECT_EQ(SavedLines(), std::vector<std::string>{std::string("Dest q1 ") + c.option + "=" + c.value})
            << c.what;
    }
}

// Out-of-range values are dropped without failing the call: WriteSettings still returns TRUE and,
// with no option left to save, creates no file. SetUp removed the file, so its absence shows that
// nothing was written.
TEST_F(CupsPrinterStoreTest, ValuesThatMeanNothingAreNotSaved)
{
    DEVMODEA dm = Read("q1");
    dm.dmOrientation = 7;
    dm.dmCopies = 0;
    dm.dmPaperSize = 999;
    dm.dmColor = 3;
    dm.dmDuplex = 9;
    // q1 has no duplex default, so the read leaves this bit clear. Without it the 9 would be
    // passed over for its missing flag and its value would go untested.
    dm.dmFields |= DM_DUPLEX;
    CCupsPrinterStore store;
    ASSERT_TRUE(store.WriteSettings("q1", dm, FALSE));
    EXPECT_FALSE(std::ifstream(SavedFile()).good());

    // Fields dmFields does not name are not looked at.
    dm = Read("q1");
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmFields &= ~DM_ORIENTATION;
    ASSERT_TRUE(store.WriteSettings("q1", dm, FALSE));
    EXPECT_FALSE(std::ifstream(SavedFile()).good());
}

TEST_F(CupsPrinterStoreTest, WritingWithoutTheDefaultAttributeKeepsTheSavedDefault)
{
    struct Case {
        const char* savedDefault; // nullptr: none saved
        // Rows with a server default come last, because q3 stays the default until it is deleted
        // and the loop does not delete it.
        const char* serverDefault; // nullptr: none
    } cases[] = {{"q2", nullptr}, {nullptr, nullptr}, {nullptr, "q3"}, {"q2", "q3"}};
    for (const Case& c : cases) {
        std::remove(SavedFile().c_str());
        if (c.serverDefault) {
            MakeServerDefaultQueue(c.serverDefault);
        }
        if (c.savedDefault) {
            ASSERT_EQ(RunTool({"lpoptions", "-d", c.savedDefault}).nStatus, 0);
        }
        // Taken once both defaults are in place and before the write. With q2 saved and q3 on the
        // server this is q2, as the user's own choice takes precedence.
        const std::string before = LpstatDefault();

        DEVMODEA dm = Read("q1");
        dm.dmOrientation = DMORIENT_LANDSCAPE;
        CCupsPrinterStore store;
        ASSERT_TRUE(store.WriteSettings("q1", dm, FALSE));
        EXPECT_EQ(LpOptions("q1")["orientation-requested"], "4");
        EXPECT_EQ(LpstatDefault(), before);
        // The server's default is not pinned in the user's file.
        bool bDefaultLine = false;
        // In the saved file the default queue's line starts with "Default" and other queues' lines
        // with "Dest".
        for (const std::string& line : SavedLines())
            bDefaultLine = bDefaultLine || line.rfind("Default ", 0) == 0;
        EXPECT_EQ(bDefaultLine, c.savedDefault != nullptr);
    }
}

TEST_F(CupsPrinterStoreTest, MissingPrinterOrServerFailsWithCupsText)
{
    CCupsPrinterStore store;
    DEVMODEA dm{};
    BOOL bDefault = FALSE;
    EXPECT_FALSE(store.Exists("q9"));
    EXPECT_FALSE(store.ReadSettings("q9", dm, bDefault));
    // Read straight after the failing call, before another call can replace the last error.
    EXPECT_EQ(GetLastError(), ERROR_PRINT_SYSTEM);
    // Also asks for q9 to become the default, so the missing file checked below shows that neither
    // options nor a default were saved for it.
    EXPECT_FALSE(store.WriteSettings("q9", dm, TRUE));
    char buf[300];
    ASSERT_GT(FormatMessageA(0, nullptr, GetLastError(), 0, buf, 299, nullptr), 0u);
    EXPECT_STREQ(buf, "The printer or class does not exist.");
    EXPECT_FALSE(std::ifstream(SavedFile()).good());
    EXPECT_TRUE(store.Exists("q2"));
}

// The margins a queue's PPD gives for a size: its printable area ("llx lly urx
// ury") within its paper ("width length"), in points, as hundredths of a
// millimetre.
SHEETMARGINS MarginsInPpd(const std::string& queue, const std::string& size)
{
    std::ifstream in(std::string(LUMO_CUPSD_DIR) + "/server/ppd/" + queue + ".ppd");
    double area[4] = {}, paper[2] = {};
    int nFound = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t quote = line.find('"');
        // The slash after the size keeps "A4" from matching a longer name such as "A4Small".
        if (line.rfind("*ImageableArea " + size + "/", 0) == 0)
            nFound += std::sscanf(line.c_str() + quote, "\"%lf %lf %lf %lf", &area[0], &area[1], &area[2], &area[3]);
        else if (line.rfind("*PaperDimension " + size + "/", 0) == 0)
            nFound += std::sscanf(line.c_str() + quote, "\"%lf %lf", &paper[0], &paper[1]);
    }
    // sscanf returns how many numbers it converted, four for the area and two for the paper.
    // Another total means that a line was absent, repeated or malformed.
    EXPECT_EQ(nFound, 6) << size << " in " << queue << ".ppd";
    auto hmm = [](double pt) { return static_cast<int>(std::lround(pt * 2540.0 / 72.0)); };
    // PPD coordinates start at the lower left corner, so left and bottom are taken as they are,
    // while top and right are what remains of the paper. A 595 by 842 sheet with the area 18 36
    // 577 806 has margins of 18, 36, 18 and 36 points, which become 635, 1270, 635 and 1270.
    return {hmm(area[0]), hmm(paper[1] - area[3]), hmm(paper[0] - area[2]), hmm(area[1])};
}

// A page is laid out inside what the queue's driver can print; "Lumo PDF" and
// a name no server knows print to the sheet's edges.
TEST_F(CupsPrinterStoreTest, MarginsAreWhatTheQueuesDriverSays)
{
    CSystemPrinterStore store;
    struct Case {
        const char* printer;
        const char* size;
        // In hundredths of a millimetre: Letter is 8.5 x 2540 = 21590 by 11 x 2540 = 27940.
        int cx, cy;
    } cases[] = {{"q1", "A4", 21000, 29700}, {"q1", "Letter", 21590, 27940}};
    for (const Case& c : cases) {
        const SHEETMARGINS expected = MarginsInPpd(c.printer, c.size);
        // If the PPD gave no margins at all, a store that returned only zeros would pass the
        // comparisons below.
        EXPECT_GT(expected.left + expected.top + expected.right + expected.bottom, 0) << c.size;
        // The second round checks that asking again for the same queue and size gives the same
        // margins.
        for (int nAsked = 0; nAsked < 2; ++nAsked) {
            const SHEETMARGINS got = store.Margins(c.printer, c.cx, c.cy);
            // The tolerance of 2 is 0.02 mm, room for rounding between points and metric units.
            EXPECT_NEAR(got.left, expected.left, 2) << c.size;
            EXPECT_NEAR(got.top, expected.top, 2) << c.size;
            EXPECT_NEAR(got.right, expected.right, 2) << c.size;
            EXPECT_NEAR(got.bottom, expected.bottom, 2) << c.size;
        }
    }
    for (const char* printer : {"Lumo PDF", "no-such-queue", "bad name/with slash"}) {
        const SHEETMARGINS none = store.Margins(printer, 21000, 29700);
        EXPECT_EQ(none.left + none.top + none.right + none.bottom, 0) << printer;
    }
}

} // namespace
