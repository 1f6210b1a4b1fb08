// The current printer and the built-in "Lumo PDF" beside the CUPS destinations.
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CupsServerTest.h"
#include "options/PrinterDevMode.h"
#include "platform/spool/PdfPrinterStore.h"
#include "platform/spool/Printers.h"

namespace {

using CurrentPrinterTest = CupsServerTest;

std::string PdfSettingsText()
{
    std::ifstream in(CPdfPrinterStore::SettingsPath());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Points this process at a CUPS server that is not there, for its lifetime.
class ScopedNoCupsServer {
public:
    ScopedNoCupsServer() { cupsSetServer((std::string(LUMO_CUPSD_DIR) + "/nobody.sock").c_str()); }
    ~ScopedNoCupsServer() { cupsSetServer(nullptr); }
    ScopedNoCupsServer(const ScopedNoCupsServer&) = delete;
    ScopedNoCupsServer& operator=(const ScopedNoCupsServer&) = delete;
};

TEST_F(CurrentPrinterTest, FollowsWhatWasMadeTheDefaultLast)
{
    // Nothing is the default anywhere.
    EXPECT_EQ(AfxGetCurrentPrinter(), "Lumo PDF");

    // The server's own default, then the user's saved default over it.
    MakeServerDefaultQueue("q3");
    EXPECT_EQ(AfxGetCurrentPrinter(), "q3");
    ASSERT_EQ(RunTool({"lpoptions", "-d", "q2"}).nStatus, 0);
    EXPECT_EQ(AfxGetCurrentPrinter(), "q2");

    // "Lumo PDF" made the default through the printer step wins over CUPS's.
    ParseStep("\"Lumo PDF\" 1 L");
    EXPECT_TRUE(log.Boxes().empty());
    EXPECT_EQ(AfxGetCurrentPrinter(), "Lumo PDF");
    EXPECT_EQ(LpstatDefault(), "q2"); // CUPS's own default is not touched
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterA("q2", &h, nullptr));
    DWORD cb = 0;
    GetPrinterA(h, 2, nullptr, 0, &cb);
    std::string block(cb, '\0');
    ASSERT_TRUE(GetPrinterA(h, 2, reinterpret_cast<LPBYTE>(block.data()), cb, &cb));
    EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2*>(block.data())->Attributes & PRINTER_ATTRIBUTE_DEFAULT, 0u);
    ClosePrinter(h);

    // A CUPS printer made the default takes the role back.
    ParseStep("\"q1\" 1 P");
    EXPECT_EQ(AfxGetCurrentPrinter(), "q1");
    EXPECT_EQ(LpstatDefault(), "q1");
    EXPECT_NE(PdfSettingsText().find("default=no"), std::string::npos);
    EXPECT_NE(PdfSettingsText().find("orientation=landscape"), std::string::npos);
    EXPECT_TRUE(log.Boxes().empty());
}

TEST_F(CurrentPrinterTest, LumoPdfIsThereWithoutAnyCupsServer)
{
    {
        ScopedNoCupsServer noServer;
        EXPECT_EQ(AfxGetCurrentPrinter(), "Lumo PDF");
    }
    // A default the user saved stays theirs while its server is down: a job
    // goes there and fails, and never lands in a file nobody asked for.
    ASSERT_EQ(RunTool({"lpoptions", "-d", "q1"}).nStatus, 0);
    ScopedNoCupsServer noServer;
    EXPECT_EQ(AfxGetCurrentPrinter(), "q1");

    DEVMODEA dm{};
    ASSERT_EQ(GetPrinterDevMode("Lumo PDF", &dm), 1);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    ParseStep("\"Lumo PDF\" 4 L");
    EXPECT_TRUE(log.Boxes().empty());
    ASSERT_EQ(GetPrinterDevMode("Lumo PDF", &dm), 1);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dmCopies, 1); // the job's copies are not stored
    EXPECT_EQ(AfxGetCurrentPrinter(), "Lumo PDF");

    // A CUPS printer cannot be reached: CUPS's text, once.
    ParseStep("\"q1\" 1 L");
    ASSERT_EQ(log.Boxes().size(), 1u);
    EXPECT_EQ(log.Boxes()[0].first, "q1");
    EXPECT_FALSE(log.Boxes()[0].second.empty());
}

TEST_F(CurrentPrinterTest, LumoPdfNameIsItsOwnWhateverTheCase)
{
    ParseStep("\"lumo pdf\" 1 L");
    EXPECT_TRUE(log.Boxes().empty());
    EXPECT_NE(PdfSettingsText().find("orientation=landscape"), std::string::npos);
    EXPECT_EQ(AfxGetCurrentPrinter(), "Lumo PDF");
}

// Settings of "Lumo PDF" that cannot be read leave open whether it is the
// default: jobs go there and meet the error, and no CUPS printer is reported
// as the default in its place.
TEST_F(CurrentPrinterTest, UnreadableLumoPdfSettingsAreNeverPassedOver)
{
    ASSERT_EQ(RunTool({"lpoptions", "-d", "q1"}).nStatus, 0);
    EXPECT_EQ(AfxGetCurrentPrinter(), "q1");
    const std::string path = CPdfPrinterStore::SettingsPath();
    std::filesystem::create_directories(path); // a folder where the file should be
    EXPECT_EQ(AfxGetCurrentPrinter(), "Lumo PDF");

    DEVMODEA dm{};
    EXPECT_EQ(GetPrinterDevMode("Lumo PDF", &dm), 0);
    EXPECT_EQ(GetPrinterDevMode("q1", &dm), 0); // the default attribute cannot be told
    ParseStep("\"q2\" 1 L"); // not the default: its settings read and write as ever
    ASSERT_EQ(log.Boxes().size(), 2u);
    for (const auto& box : log.Boxes())
        EXPECT_NE(box.second.find(path), std::string::npos) << box.second;
    EXPECT_EQ(LpOptions("q2")["orientation-requested"], "4");
    EXPECT_TRUE(std::filesystem::is_directory(path));

    std::filesystem::remove(path);
    EXPECT_EQ(AfxGetCurrentPrinter(), "q2");
}

} // namespace
