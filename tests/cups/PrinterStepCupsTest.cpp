// The printer step of the command line against a real CUPS server, seen
// through CUPS's own tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "CupsServerTest.h"
#include "options/PrinterDevMode.h"
#include "platform/system/SystemError.h"

namespace {

using PrinterStepCupsTest = CupsServerTest;

// Matches any part of a line, so the word is found as an option name, a value or a queue name
// alike.
bool Mentions(const std::vector<std::string>& lines, const std::string& word)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&word](const std::string& line) { return line.find(word) != std::string::npos; });
}

// Takes q1 from nothing saved to landscape and back. CUPS stores the direction as
// orientation-requested, where 4 is landscape and 3 is portrait.
TEST_F(PrinterStepCupsTest, LandscapeAndBackToPortraitSeenByCups)
{
    // Without this starting point, the 4 expected below could be left from earlier and not come
    // from the step.
    ASSERT_EQ(LpOptions("q1").count("orientation-requested"), 0u); // stored as nothing: portrait

    auto v = ParseStep("\"q1\" 3 L courier b");
    EXPECT_TRUE(log.Boxes().empty());
    // Indexing gives an empty string for an option that is absent, so a missing setting fails the
    // comparison and does not throw.
    EXPECT_EQ(LpOptions("q1")["orientation-requested"], "4");
    EXPECT_EQ(LpstatDefault(), "q1");
    EXPECT_EQ(v->m_nCopies, 3);
    EXPECT_EQ(v->m_nWeight, 700); // the parse went on after the step
    // The job's copies reach only the job: the saved defaults keep the server's.
    EXPECT_EQ(LpOptions("q1")["copies"], "1");
    // The value 1 above would look the same if the step had saved copies=1 itself; only the saved
    // lines tell the two apart.
    EXPECT_FALSE(Mentions(SavedLines(), "copies"));

    DEVMODEA dm{};
    ASSERT_EQ(GetPrinterDevMode("q1", &dm), 1);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);

    // Seven differs from both the earlier 3 and the server's 1, so a copy count that leaked into
    // the defaults would show.
    ParseStep("\"q1\" 7 P");
    EXPECT_TRUE(log.Boxes().empty());
    // Going back to portrait over a saved landscape writes an explicit 3; the option is not just
    // removed.
    EXPECT_EQ(LpOptions("q1")["orientation-requested"], "3");
    EXPECT_EQ(LpOptions("q1")["copies"], "1");
    EXPECT_EQ(LpstatDefault(), "q1");
    ASSERT_EQ(GetPrinterDevMode("q1", &dm), 1);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
}

TEST_F(PrinterStepCupsTest, SavedLandscapeInItsOlderSpellingIsTurnedBack)
{
    ASSERT_EQ(RunTool({"lpoptions", "-p", "q1", "-o", "landscape"}).nStatus, 0);
    DEVMODEA dm{};
    ASSERT_EQ(GetPrinterDevMode("q1", &dm), 1);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);

    ParseStep("\"q1\" 1 P");
    const auto options = LpOptions("q1");
    // The older option has to go, not merely be joined by the new one, or the saved settings would
    // ask for both directions at once.
    EXPECT_EQ(options.count("landscape"), 0u);
    EXPECT_EQ(options.at("orientation-requested"), "3");
}

TEST_F(PrinterStepCupsTest, DefaultFollowsTheLastNamedPrinter)
{
    // The rows run in order on the same saved settings, so each expects what the earlier ones
    // left. Portrait on q1 in the second row saves nothing because no landscape was there, while
    // portrait on q2 in the last row replaces its 4 with 3.
    struct Step {
        const char* rest;
        const char* defaultAfter;
        const char* q1Orientation; // nullptr: none saved
        const char* q2Orientation;
    } steps[] = {
        {"\"q2\" 1 L", "q2", nullptr, "4"},
        {"\"q1\" 1 P", "q1", nullptr, "4"}, // already portrait: only the default changes
        {"\"q1\" 1 L", "q1", "4", "4"},
        {"\"q2\" 1 P", "q2", "4", "3"},
    };
    for (const Step& s : steps) {
        ParseStep(s.rest);
        EXPECT_EQ(LpstatDefault(), s.defaultAfter) << s.rest;
        const auto q1 = LpOptions("q1");
        const auto q2 = LpOptions("q2");
        // The count comes first because at() throws on a missing option; "none" then stands for it
        // on both sides.
        EXPECT_EQ(q1.count("orientation-requested") ? q1.at("orientation-requested") : "none",
                  s.q1Orientation ? s.q1Orientation : "none")
            << s.rest;
        EXPECT_EQ(q2.count("orientation-requested") ? q2.at("orientation-requested") : "none",
                  s.q2Orientation ? s.q2Orientation : "none")
            << s.rest;
    }
    EXPECT_TRUE(log.Boxes().empty());
}

TEST_F(PrinterStepCupsTest, OtherSavedSettingsSurviveTheStep)
{
    ASSERT_EQ(RunTool({"lpoptions", "-p", "q1", "-o", "foo=bar", "-o", "media=A5", "-o", "job-priority=30"}).nStatus, 0);
    ASSERT_EQ(RunTool({"lpoptions", "-p", "q2", "-o", "sides=two-sided-long-edge", "-o", "baz='a b'"}).nStatus, 0);
    ASSERT_EQ(RunTool({"lpoptions", "-p", "q1/draft", "-o", "print-quality=3"}).nStatus, 0);
    // A printer saved earlier that the server does not know now.
    {
        // Appending keeps the lines lpoptions has just saved, and the inner block closes the
        // stream so that the new line is in the file before the step runs.
        std::ofstream out(SavedFile(), std::ios::app);
        out << "Dest gone-away x=y z=\"1 2\"\n";
    }

    ParseStep("\"q1\" 1 L");
    EXPECT_TRUE(log.Boxes().empty());

    const auto q1 = LpOptions("q1");
    EXPECT_EQ(q1.at("orientation-requested"), "4");
    EXPECT_EQ(q1.at("foo"), "bar");
    EXPECT_EQ(q1.at("media"), "A5");
    EXPECT_EQ(q1.at("job-priority"), "30");
    const auto q2 = LpOptions("q2");
    EXPECT_EQ(q2.at("sides"), "two-sided-long-edge");
    EXPECT_EQ(q2.at("baz"), "a b");
    EXPECT_EQ(q2.count("orientation-requested"), 0u);
    EXPECT_EQ(LpOptions("q1/draft").at("print-quality"), "3");
    // The whole line is compared, so the quotes around "1 2" must survive as well as the values.
    const auto lines = SavedLines();
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "Dest gone-away x=y z=\"1 2\"") != lines.end())
        << "saved lines of a printer the server does not know were dropped";
    EXPECT_EQ(LpstatDefault(), "q1");
}

TEST_F(PrinterStepCupsTest, UnknownPrinterShowsCupsTextOnceAndWritesNothing)
{
    // Gives the file some content, so that a step that wiped or rewrote it would differ from the
    // copy taken here.
    ASSERT_EQ(RunTool({"lpoptions", "-p", "q2", "-o", "foo=bar"}).nStatus, 0);
    const auto before = SavedLines();

    auto v = ParseStep("\"NoSuchQueue\" 2 L courier b");
    ASSERT_EQ(log.Boxes().size(), 1u);
    EXPECT_EQ(log.Boxes()[0].first, "NoSuchQueue");
    EXPECT_EQ(log.Boxes()[0].second, "The printer or class does not exist.");
    EXPECT_EQ(SavedLines(), before);
    EXPECT_EQ(LpstatDefault(), "");
    // The refused printer does not end the parse: the bold after it still takes effect.
    EXPECT_EQ(v->m_nWeight, 700);
    EXPECT_FALSE(std::filesystem::exists(Env("XDG_CONFIG_HOME") + "/lumo"));
}

TEST_F(PrinterStepCupsTest, NamesCupsRefusesAreNotFoundWithoutAskingTheServer)
{
    // Each name reaches the spooler as the step would hand it over.
    const std::string names[] = {
        std::string(200, 'q'),
        std::string(128, 'q'),
        "q1 x",
        "q1\tx",
        "q1/draft",
        "q1\\x",
        "q1?x",
        "q1#x",
        "q1'x",
        "q1\"x",
        "q1\x7f",
        "q1\x01",
        "",
    };
    for (const std::string& name : names) {
        // Starts as a non-null value so that the null check below proves the call cleared it.
        HANDLE h = reinterpret_cast<HANDLE>(1);
        EXPECT_FALSE(OpenPrinterA(name.c_str(), &h, nullptr)) << name;
        EXPECT_EQ(h, nullptr);
        // Our own refusal: CUPS answers a name it was sent with another code.
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME) << name;
        char buf[300];
        ASSERT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), LANG_USER_DEFAULT, buf, 299,
                                 nullptr),
                  0u);
        // Searching backwards from position 0 can match only at the start, so whatever follows the
        // sentence in the system text is ignored.
        EXPECT_EQ(std::string(buf).rfind("The printer or class does not exist", 0), 0u) << buf;
    }
    // The longest name CUPS allows is asked of the server, which knows no such queue.
    HANDLE h = nullptr;
    // The limit from both sides: 128 characters are refused above with ERROR_INVALID_PRINTER_NAME,
    // while 127 pass that check and fail with ERROR_PRINT_SYSTEM, the code for the server's own
    // answer.
    EXPECT_FALSE(OpenPrinterA(std::string(127, 'q').c_str(), &h, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PRINT_SYSTEM);

    // Through the command line: one message, with the name as caption, and nothing written.
    auto v = ParseStep(std::string("\"").append(200, 'q').append("\" 1 L"));
    ASSERT_EQ(log.Boxes().size(), 1u);
    EXPECT_EQ(log.Boxes()[0].first, std::string(200, 'q'));
    ParseStep("\"q1/draft\" 1 L");
    // The boxes add up over both steps, so two means one message for each refused name.
    EXPECT_EQ(log.Boxes().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(SavedFile()));
    EXPECT_EQ(LpstatDefault(), "");
}

TEST_F(PrinterStepCupsTest, QueueNamesAreMatchedAsCupsMatchesThem)
{
    ParseStep("\"Q1\" 1 L");
    EXPECT_TRUE(log.Boxes().empty());
    EXPECT_EQ(LpOptions("q1")["orientation-requested"], "4");
    // This comparison is exact, so the default must carry the queue's own spelling although the
    // step was given Q1.
    EXPECT_EQ(LpstatDefault(), "q1");
}

} // namespace
