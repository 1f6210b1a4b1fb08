/*
 * Tests the step in which parsing a print job's command line turns a stored printer's orientation
 * and makes that printer the default. Each parse goes through a raw command line and a new view,
 * while a fake store stands in for the spooler and records each open, read and write. The tests
 * then compare the store, the recorded calls, the message boxes and the view's settings. The last
 * two call the device mode functions directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "FakePrinterStore.h"
#include "TestSupport.h"
#include "options/PrinterDevMode.h"
#include "platform/system/CommandLine.h"
#include "platform/system/QuitRequest.h"
#include "view/CartaView.h"

namespace {

class PrinterStepTest : public ::testing::Test {
protected:
    // Puts the text path between prefix and afterFile, so a printer name comes first in afterFile.
    // With the defaults and "1 L" the line is "lumo /px <text> 1 L". An empty prefix leaves two
    // blanks before the path, which count as one separator there.
    std::unique_ptr<CCartaView> Parse(const std::string& afterFile, const char* prefix = "/px")
    {
        const std::string line = std::string("lumo ") + prefix + " " + text + " " + afterFile;
        AfxSetRawCommandLine(line.c_str());
        auto view = std::make_unique<CCartaView>();
        view->ReadJobOptions();
        return view;
    }

    // Must stay declared before text, whose initializer writes into this folder; members are
    // initialized in declaration order.
    TempDir dir;
    std::string text = dir.Write("bolla.txt", "ABC\r\n");
    MessageLog log;
    ScopedFakeStore store;
};

TEST_F(PrinterStepTest, LandscapeJobTurnsStoredSettingsAndMakesDefault)
{
    store.Add("Laser Jet III", DMORIENT_PORTRAIT, 3);
    // Starts as the default, so the test can see the default move away from it.
    store.Add("Other", DMORIENT_PORTRAIT, 1).bDefault = TRUE;
    auto v = Parse("\"Laser Jet III\" 2 L courier b");
    const FakePrinter& p = store.printers.at("Laser Jet III");
    EXPECT_EQ(p.dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(p.dm.dmCopies, 3); // the job's copies are never stored
    EXPECT_EQ(p.dm.dmFields, DM_ORIENTATION | DM_COPIES);
    EXPECT_TRUE(p.bDefault);
    EXPECT_FALSE(store.printers.at("Other").bDefault);
    EXPECT_TRUE(log.Boxes().empty());
    EXPECT_EQ(v->m_bBatch, 1);
    EXPECT_EQ(v->m_nCopies, 2);
    EXPECT_STREQ(v->m_szFaceName, "Courier"); // the parse goes on after the step
    // GetPrinterDevMode, then SetPrinterDevMode, each opening the printer once.
    EXPECT_EQ(store.calls, (std::vector<std::string>{"open Laser Jet III", "read Laser Jet III",
                                                      "open Laser Jet III", "read Laser Jet III",
                                                      "write Laser Jet III"}));
}

TEST_F(PrinterStepTest, PortraitJobTurnsLandscapePrinterBack)
{
    store.Add("Laser Jet III", DMORIENT_LANDSCAPE, 1);
    Parse("\"Laser Jet III\" 1 P");
    EXPECT_EQ(store.printers.at("Laser Jet III").dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_TRUE(store.printers.at("Laser Jet III").bDefault);
}

TEST_F(PrinterStepTest, RunsOnlyWithPrinterNameAndOrientationWord)
{
    struct Case {
        const char* prefix;
        std::string rest;
        const char* optionFile; // nullptr: none
        bool runs;
    } cases[] = {
        {"/px", "\"Laser Jet III\" 1 L", nullptr, true},
        {"/p /px", "\"Laser Jet III\" 1 L", nullptr, true},
        {"/pt", "\"Laser Jet III\" winspool LPT1:", nullptr, true}, // the port word reads as "L"
        {"/px", "\"Laser Jet III\" 2", nullptr, false},               // words end before the orientation
        {"/px", "\"Laser Jet III\"", nullptr, false},
        {"/px", "\"Laser Jet III\"", "1 L", true},                    // the option file supplies it
        {"/px", "\"Laser Jet III\"", "1", false},
        {"/p", "1 L", nullptr, false},                                // no printer name
        {"", "1 L", nullptr, false},
    };
    for (const Case& c : cases) {
        // The store lasts for the whole test, so a default flag, an orientation or a call left by
        // one case would decide the next.
        store.printers.clear();
        store.calls.clear();
        store.Add("Laser Jet III", DMORIENT_PORTRAIT, 1);
        // The option file is the text path plus "$". It has to be removed when a case has none, or
        // the words written for an earlier case would still supply an orientation.
        if (c.optionFile)
            dir.Write("bolla.txt$", c.optionFile);
        else
            std::remove((text + "$").c_str());
        auto v = Parse(c.rest, c.prefix);
        const FakePrinter& p = store.printers.at("Laser Jet III");
        EXPECT_EQ(p.bDefault, c.runs ? TRUE : FALSE) << c.prefix << " " << c.rest;
        EXPECT_EQ(p.dm.dmOrientation, c.runs ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT) << c.prefix << " " << c.rest;
        // A step that doesn't run leaves no call at all, not even an open.
        EXPECT_EQ(store.calls.empty(), !c.runs) << c.prefix << " " << c.rest;
    }
}

TEST_F(PrinterStepTest, UnknownPrinterShowsOneMessageAndParseGoesOn)
{
    store.Add("Laser Jet III", DMORIENT_PORTRAIT, 1);
    auto v = Parse("\"No Such Printer\" 2 L courier b");
    ASSERT_EQ(log.Boxes().size(), 1u);
    EXPECT_EQ(log.Boxes()[0].first, "No Such Printer");
    EXPECT_EQ(log.Boxes()[0].second, "The printer or class does not exist.");
    EXPECT_FALSE(store.printers.at("Laser Jet III").bDefault);
    // The failed open ends the step: no read, no write and no second open.
    EXPECT_EQ(store.calls, std::vector<std::string>{"open No Such Printer"});
    // The weight comes from "b", two words after the orientation, which shows that parsing
    // continued past the failure.
    EXPECT_EQ(v->m_nWeight, 700);
    EXPECT_FALSE(AfxQuitPending());
}

TEST_F(PrinterStepTest, WithoutAnyPrinterStoreTheSystemTextIsShown)
{
    // Replaces the fixture's fake store, so the message expected below differs from the one for a
    // name the fake doesn't hold.
    AfxSetPrinterStore(nullptr); // the spooler then knows no printer
    Parse("\"Laser Jet III\" 1 L");
    ASSERT_EQ(log.Boxes().size(), 1u);
    EXPECT_EQ(log.Boxes()[0].first, "Laser Jet III");
    EXPECT_EQ(log.Boxes()[0].second, "The printer name is invalid.");
}

TEST_F(PrinterStepTest, UnreadableSettingsActAsPrinterNotOpened)
{
    store.Add("Laser Jet III", DMORIENT_PORTRAIT, 1).bUnreadable = TRUE;
    Parse("\"Laser Jet III\" 1 L");
    ASSERT_EQ(log.Boxes().size(), 1u);
    EXPECT_EQ(log.Boxes()[0].first, "Laser Jet III");
    EXPECT_EQ(log.Boxes()[0].second, "settings unreadable");
    EXPECT_EQ(store.calls.back(), "read Laser Jet III"); // nothing written
}

TEST_F(PrinterStepTest, TwoBlanksMakeTheNameABlank)
{
    store.Add("Laser Jet III", DMORIENT_PORTRAIT, 1);
    // Parse adds one blank after the path and this string starts with another. The second blank
    // becomes the name, and the quoted words then shift into the option positions.
    auto v = Parse(" \"Laser Jet III\" 2 L");
    EXPECT_EQ(v->m_nCopies, 1);      // "Laser" read as copies
    EXPECT_EQ(v->m_nOrientation, 1); // "Jet"
    ASSERT_EQ(log.Boxes().size(), 1u);
    EXPECT_EQ(log.Boxes()[0].first, " ");
}

TEST_F(PrinterStepTest, SetPrinterDevModeOnUnknownPrinterDoesNothing)
{
    DEVMODEA dm{};
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    // The failed open is silent here, whereas an unknown name met during a parse shows a message
    // box.
    SetPrinterDevMode("Nobody", &dm);
    EXPECT_TRUE(log.Boxes().empty());
    EXPECT_EQ(store.calls, std::vector<std::string>{"open Nobody"});
}

TEST_F(PrinterStepTest, GetPrinterDevModeCopiesThePublicBytes)
{
    FakePrinter& p = store.Add("Laser Jet III", DMORIENT_LANDSCAPE, 7);
    // Three bytes, so the terminator is copied along with "A4" and the string comparison below has
    // an end.
    std::memcpy(p.dm.dmFormName, "A4", 3);
    p.dm.dmPaperSize = 9;
    DEVMODEA dm{};
    ASSERT_EQ(GetPrinterDevMode("Laser Jet III", &dm), 1);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dmCopies, 7);
    EXPECT_EQ(dm.dmPaperSize, 9);
    EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmFormName), "A4");
}

} // namespace
