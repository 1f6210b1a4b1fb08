/*
 * These tests run the "Lumo PDF" printer's settings store against real files in a temporary
 * folder, and check what it reads back, what it writes and which errors it reports. The fixture
 * points XDG_CONFIG_HOME at that folder and installs a second store for the code that goes through
 * the global printer functions. The two stores are separate objects that meet only in the settings
 * file, so a change made through the spooler is seen by the test's own store. Most tests write a
 * file or call the store, then read the settings again and compare fields, file text or inode
 * numbers.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "options/PrinterDevMode.h"
#include "platform/system/CommandLine.h"
#include "platform/spool/PaperSizes.h"
#include "platform/spool/PdfPrinterStore.h"
#include "platform/spool/Printers.h"
#include "platform/system/SystemError.h"
#include "view/CartaView.h"

namespace {

// A file that is missing or cannot be opened gives an empty string, so a later search for a
// setting fails the test instead of stopping it.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PdfPrinterStoreTest : public ::testing::Test {
protected:
    PdfPrinterStoreTest()
    {
        // The members below are already constructed when this body runs, so the environment points
        // into the temporary folder before the installed store can be used.
        m_previous = AfxSetPrinterStore(std::make_unique<CPdfPrinterStore>());
    }
    // The former store goes back before the members are destroyed, so the next test does not
    // inherit this one's.
    ~PdfPrinterStoreTest() override { AfxSetPrinterStore(std::move(m_previous)); }

    // Reads through the test's own store and fails the test if the store refuses; the optional
    // pointer receives the default flag.
    DEVMODEA Read(BOOL* pbDefault = nullptr)
    {
        DEVMODEA dm;
        // The filler makes a field that the store left unset show up as an odd value instead of a
        // plausible zero.
        std::memset(&dm, 0x5A, sizeof dm);
        // -1 is neither TRUE nor FALSE, so a flag the store never set fails either comparison.
        BOOL bDefault = -1;
        EXPECT_TRUE(store.ReadSettings("Lumo PDF", dm, bDefault));
        if (pbDefault)
            *pbDefault = bDefault;
        return dm;
    }
    // Holds only while XDG_CONFIG_HOME has the fixture's value; tests that override the variable
    // spell out their own path.
    std::string Path() const { return config + "/lumo/pdf-printer.conf"; }

    // The order of these members matters: config is built from dir, and xdg from config.
    // Destruction runs backwards, so the variable is restored before the folder's object goes.
    TempDir dir;
    std::string config = dir.Path() + "/config";
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.c_str()};
    CPdfPrinterStore store;
    MessageLog log;

private:
    std::unique_ptr<CPrinterStore> m_previous;
};

TEST_F(PdfPrinterStoreTest, WithoutSettingsItIsPortraitOneCopyA4)
{
    BOOL bDefault = -1;
    const DEVMODEA dm = Read(&bDefault);
    EXPECT_EQ(bDefault, FALSE);
    EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), "Lumo PDF");
    EXPECT_EQ(dm.dmSize, 156);
    EXPECT_EQ(dm.dmSpecVersion, 0x0401);
    EXPECT_EQ(dm.dmDriverExtra, 0);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.dmCopies, 1);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
    EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmFormName), "A4");
    // The mask picks out four bits that must be set; other bits in dmFields are left unchecked.
    EXPECT_EQ(dm.dmFields & (DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE | DM_FORMNAME),
              DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE | DM_FORMNAME);
    EXPECT_EQ(store.DefaultPrinter(), "");
    EXPECT_FALSE(std::filesystem::exists(config)); // reading writes nothing
}

TEST_F(PdfPrinterStoreTest, SettingsRoundTripThroughThePrinterStep)
{
    const std::string text = dir.Write("bolla.txt", "ABC\r\n");
    // The printer's name is quoted because it holds a blank; 3 is the job's copies and L asks for
    // landscape.
    const std::string line = "lumo /px " + text + " \"Lumo PDF\" 3 L";
    AfxSetRawCommandLine(line.c_str());
    CCartaView view;
    // Reading the job's options also saves them: afterwards the file holds the orientation and
    // this printer is the default.
    view.ReadJobOptions();
    EXPECT_TRUE(log.Boxes().empty());

    BOOL bDefault = FALSE;
    DEVMODEA dm = Read(&bDefault);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dmCopies, 1); // the job's copies are never stored
    EXPECT_EQ(bDefault, TRUE);
    EXPECT_EQ(AfxGetCurrentPrinter(), "Lumo PDF");
    EXPECT_NE(ReadAll(Path()).find("orientation=landscape"), std::string::npos);

    // Copies and paper written through the spooler, then back to portrait.
    dm.dmCopies = 4;
    dm.dmPaperSize = DMPAPER_LETTER;
    // dmFormName still holds the name from the earlier read, yet the new paper size must win and
    // bring its own name, "Letter", on the next read.
    SetPrinterDevMode("Lumo PDF", &dm);
    dm = Read();
    EXPECT_EQ(dm.dmCopies, 4);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
    EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmFormName), "Letter");
    dm.dmOrientation = DMORIENT_PORTRAIT;
    // The name is matched without regard to case. Only the orientation differs from what is
    // stored, so the 4 copies and Letter must survive.
    SetPrinterDevMode("lumo pdf", &dm);
    dm = Read();
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(dm.dmCopies, 4);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);

    // A named form changes the paper too; a size it does not know changes nothing.
    std::strcpy(reinterpret_cast<char*>(dm.dmFormName), "A5");
    // Here dmPaperSize is still DMPAPER_LETTER and only the form name has changed, so the name
    // decides and the paper becomes A5.
    ASSERT_TRUE(store.WriteSettings("Lumo PDF", dm, FALSE));
    EXPECT_EQ(Read().dmPaperSize, DMPAPER_A5);
    dm = Read();
    dm.dmPaperSize = DMPAPER_USER;
    std::strcpy(reinterpret_cast<char*>(dm.dmFormName), "Custom");
    // An unknown size with an unknown name is not an error: the write succeeds and A5 stays.
    ASSERT_TRUE(store.WriteSettings("Lumo PDF", dm, FALSE));
    EXPECT_EQ(Read().dmPaperSize, DMPAPER_A5);
}

// Each bad value falls back to its own default without an error. 40000 copies would not fit the
// 16-bit dmCopies, and "2x" is refused whole, not read as 2.
TEST_F(PdfPrinterStoreTest, SenselessSettingsReadAsDefaults)
{
    struct Case {
        const char* what;
        const char* content;
        // Expected values as DEVMODE holds them: orientation 1 is portrait and 2 is landscape.
        short orientation, copies, paper;
    } cases[] = {
        {"garbage", "\x01\x02garbage\n\xff\xfe", 1, 1, DMPAPER_A4},
        {"bad values", "orientation=sideways\ncopies=-3\npaper=Z9\ndefault=maybe\n", 1, 1, DMPAPER_A4},
        {"too many copies", "copies=40000\n", 1, 1, DMPAPER_A4},
        {"copies with junk", "copies=2x\n", 1, 1, DMPAPER_A4},
        {"empty", "", 1, 1, DMPAPER_A4},
        {"good values", "orientation=landscape\ncopies=12\npaper=Legal\n", 2, 12, DMPAPER_LEGAL},
        {"blanks and PWG names", " orientation = landscape \r\npaper=iso_a3_297x420mm\n", 2, 1, DMPAPER_A3},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config + "/lumo");
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the store reads it.
        std::ofstream(Path(), std::ios::binary) << c.content;
        BOOL bDefault = -1;
        const DEVMODEA dm = Read(&bDefault);
        EXPECT_EQ(dm.dmOrientation, c.orientation) << c.what;
        EXPECT_EQ(dm.dmCopies, c.copies) << c.what;
        EXPECT_EQ(dm.dmPaperSize, c.paper) << c.what;
        EXPECT_EQ(bDefault, FALSE) << c.what;
    }
}

// Settings that are there but cannot be read are an error that names the
// file, on every path that reads them, and they are never written over.
TEST_F(PdfPrinterStoreTest, UnreadableSettingsAreReportedAndLeftAlone)
{
    const std::string saved = "orientation=landscape\ncopies=3\npaper=Legal\ndefault=yes\nfuture=1\n";
    struct Case {
        const char* what;
        bool bRootReadsIt; // root reads any file, whatever its mode
        // Plain function pointers, so the lambdas below can capture nothing and get the path and
        // text as arguments.
        void (*make)(const std::string& path, const std::string& saved);
        std::string (*look)(const std::string& path); // what is there, to see that nothing changed
    } cases[] = {
        {"a folder in its place", false,
         [](const std::string& path, const std::string& text) {
             std::filesystem::create_directory(path);
             std::ofstream(path + "/inside") << text;
         },
         [](const std::string& path) {
             return std::string(std::filesystem::is_directory(path) ? "folder " : "") + ReadAll(path + "/inside");
         }},
        {"a FIFO in its place", false, [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0600); },
         [](const std::string& path) {
             // Looks at the type only: opening a FIFO to read would wait for a writer that never
             // comes.
             return std::string(std::filesystem::is_fifo(path) ? "fifo" : "changed");
         }},
        {"a file without read permission", true,
         [](const std::string& path, const std::string& text) {
             std::ofstream(path) << text;
             chmod(path.c_str(), 0);
         },
         [](const std::string& path) {
             // Permission is lent just for this look and taken away again, so the store still
             // meets an unreadable file afterwards.
             chmod(path.c_str(), 0600);
             const std::string text = ReadAll(path);
             chmod(path.c_str(), 0);
             return text;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bRootReadsIt && geteuid() == 0) {
            // Said plainly: the other cases of this test did run.
            std::cout << "Case left out, as root reads any file: " << c.what << "\n";
            continue;
        }
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config + "/lumo");
        c.make(Path(), saved);
        const std::string before = c.look(Path());
        // Must be called straight after the failing call, before anything else can change the last
        // error. If no message is produced, text stays empty and the search for the path fails.
        auto expectError = [&] {
            EXPECT_EQ(GetLastError(), ERROR_PRINT_SYSTEM);
            char text[300] = "";
            FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), LANG_USER_DEFAULT, text, 299, nullptr);
            EXPECT_NE(std::string(text).find(Path()), std::string::npos) << text;
        };

        DEVMODEA dm{};
        BOOL bDefault = FALSE;
        // Cleared before each call, so an error left by the previous one cannot satisfy the check.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(store.ReadSettings("Lumo PDF", dm, bDefault));
        expectError();
        // Portrait and one copy differ from the saved landscape and three, so a write that got
        // through would show.
        dm.dmFields = DM_ORIENTATION | DM_COPIES;
        dm.dmOrientation = DMORIENT_PORTRAIT;
        dm.dmCopies = 1;
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(store.WriteSettings("Lumo PDF", dm, TRUE));
        expectError();
        SetLastError(ERROR_SUCCESS);
        // A missing file counts as nothing to clear and succeeds; one that cannot be read must
        // fail.
        EXPECT_FALSE(store.ClearDefault());
        expectError();
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(store.ReadDefault(bDefault));
        expectError();
        // IsDefault has no way to report the error and answers FALSE, while DefaultPrinter below
        // still names the printer.
        EXPECT_FALSE(store.IsDefault());
        // The job goes to the printer whose settings are in doubt, and meets the error there.
        EXPECT_EQ(store.DefaultPrinter(), "Lumo PDF");

        // Through the spooler: the printer step's message names the file, and nothing is written.
        MessageLog stepLog;
        DEVMODEA stepDm{};
        EXPECT_EQ(GetPrinterDevMode("Lumo PDF", &stepDm), 0);
        ASSERT_EQ(stepLog.Boxes().size(), 1u);
        EXPECT_EQ(stepLog.Boxes()[0].first, "Lumo PDF");
        EXPECT_NE(stepLog.Boxes()[0].second.find(Path()), std::string::npos) << stepLog.Boxes()[0].second;
        // Even after the failed read, handing settings to the spooler must not replace what is
        // there.
        SetPrinterDevMode("Lumo PDF", &dm);

        EXPECT_EQ(c.look(Path()), before);
        int nEntries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(config + "/lumo"))
            ++nEntries;
        EXPECT_EQ(nEntries, 1); // no temporary file left beside it
    }
    // Once it can be read again, everything in it is still there.
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config + "/lumo");
    std::ofstream(Path()) << saved;
    BOOL bDefault = FALSE;
    const DEVMODEA dm = Read(&bDefault);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dmCopies, 3);
    EXPECT_EQ(bDefault, TRUE);
}

TEST_F(PdfPrinterStoreTest, FileIsReplacedWholeAndKeepsLinesItDoesNotKnow)
{
    std::filesystem::create_directories(config + "/lumo");
    std::ofstream(Path()) << "# mine\nfuture-setting=42\norientation=portrait\n";
    struct stat before {};
    ASSERT_EQ(stat(Path().c_str(), &before), 0);
    // A reader that opened the file before the write keeps the old settings whole.
    std::ifstream reader(Path());

    DEVMODEA dm = Read();
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    ASSERT_TRUE(store.WriteSettings("Lumo PDF", dm, TRUE));

    // The stream was opened before the write but is first read here; it still refers to the old
    // file, which the rename only unlinked from the folder.
    const std::string old(std::istreambuf_iterator<char>(reader), {});
    EXPECT_EQ(old, "# mine\nfuture-setting=42\norientation=portrait\n");
    struct stat after {};
    ASSERT_EQ(stat(Path().c_str(), &after), 0);
    // The open reader keeps the old inode in use, so its number cannot be given to the new file
    // and the comparison is reliable.
    EXPECT_NE(after.st_ino, before.st_ino); // renamed into place, not rewritten
    const std::string now = ReadAll(Path());
    EXPECT_NE(now.find("future-setting=42\n"), std::string::npos);
    EXPECT_NE(now.find("orientation=landscape\n"), std::string::npos);
    EXPECT_NE(now.find("default=yes\n"), std::string::npos);
    // Nothing is left behind in the folder.
    int nFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(config + "/lumo")) {
        EXPECT_EQ(entry.path().filename(), "pdf-printer.conf");
        ++nFiles;
    }
    EXPECT_EQ(nFiles, 1);

    // A write that changes nothing leaves the file alone.
    ASSERT_TRUE(store.WriteSettings("Lumo PDF", Read(), FALSE));
    struct stat again {};
    ASSERT_EQ(stat(Path().c_str(), &again), 0);
    // The write passed FALSE while the file says default=yes: FALSE leaves the flag as it is, and
    // ClearDefault is what removes it.
    EXPECT_EQ(again.st_ino, after.st_ino);
}

TEST_F(PdfPrinterStoreTest, DefaultFlagIsSetAndCleared)
{
    EXPECT_TRUE(store.ClearDefault()); // nothing to clear: no file is made
    EXPECT_FALSE(std::filesystem::exists(Path()));
    ASSERT_TRUE(store.WriteSettings("Lumo PDF", Read(), TRUE));
    EXPECT_TRUE(store.IsDefault());
    EXPECT_EQ(store.DefaultPrinter(), "Lumo PDF");
    EXPECT_EQ(Read().dmOrientation, DMORIENT_PORTRAIT);
    ASSERT_TRUE(store.ClearDefault());
    EXPECT_FALSE(store.IsDefault());
    EXPECT_EQ(store.DefaultPrinter(), "");
    // Without a default of the store's own, the current printer is still "Lumo PDF".
    EXPECT_EQ(AfxGetCurrentPrinter(), "Lumo PDF");
}

TEST_F(PdfPrinterStoreTest, ConfigurationFolderFollowsTheEnvironment)
{
    const std::string home = dir.Path() + "/home";
    // Moves HOME into the temporary folder, so the fallback to .config never touches the real
    // user's settings.
    ScopedEnv homeEnv("HOME", home.c_str());
    struct Case {
        const char* xdg;
        std::string expected;
    } cases[] = {
        {nullptr, home + "/.config/lumo/pdf-printer.conf"},
        {"relative/config", home + "/.config/lumo/pdf-printer.conf"}, // XDG: relative paths are ignored
        {"", home + "/.config/lumo/pdf-printer.conf"},
        {"/somewhere/else", "/somewhere/else/lumo/pdf-printer.conf"},
    };
    for (const Case& c : cases) {
        // A null value stands for an unset variable. The override ends with each pass, so one case
        // cannot affect the next.
        ScopedEnv xdgEnv("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(CPdfPrinterStore::SettingsPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    ScopedEnv xdgEnv("XDG_CONFIG_HOME", nullptr);
    DEVMODEA dm = Read();
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    // This test has made no folders under home, so the write has to create the path itself.
    ASSERT_TRUE(store.WriteSettings("Lumo PDF", dm, FALSE));
    EXPECT_NE(ReadAll(home + "/.config/lumo/pdf-printer.conf").find("orientation=landscape"), std::string::npos);
}

TEST_F(PdfPrinterStoreTest, WriteFailureIsReportedWithThePath)
{
    // The configuration folder cannot be made: a file stands in its way.
    dir.Write("blocked", "x");
    // A folder below a regular file cannot be created by any user, root included, so this fails
    // wherever the test runs.
    const std::string blocked = dir.Path() + "/blocked/config";
    ScopedEnv xdgEnv("XDG_CONFIG_HOME", blocked.c_str());
    // Reading through the blocked path still succeeds with defaults: it counts as no settings, not
    // as unreadable ones.
    DEVMODEA dm = Read();
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    EXPECT_FALSE(store.WriteSettings("Lumo PDF", dm, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_PRINT_SYSTEM);
    char buf[300];
    ASSERT_GT(FormatMessageA(0, nullptr, GetLastError(), 0, buf, 299, nullptr), 0u);
    EXPECT_NE(std::string(buf).find(blocked), std::string::npos) << buf;
    EXPECT_EQ(Read().dmOrientation, DMORIENT_PORTRAIT);
}

TEST_F(PdfPrinterStoreTest, OtherNamesAreNotThisPrinter)
{
    // Near misses: a trailing blank, a shortened name, a longer one, an empty one and another
    // queue's. Only case may differ from the real name.
    const char* names[] = {"Lumo PDF ", "Lumo", "Lumo PDF2", "", "q1"};
    for (const char* name : names) {
        DEVMODEA dm{};
        BOOL bDefault = FALSE;
        EXPECT_FALSE(store.Exists(name)) << name;
        EXPECT_FALSE(store.ReadSettings(name, dm, bDefault)) << name;
        EXPECT_FALSE(store.WriteSettings(name, dm, TRUE)) << name;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    }
    EXPECT_TRUE(store.Exists("LUMO pdf"));
    // The refused writes above must not have created even the configuration folder.
    EXPECT_FALSE(std::filesystem::exists(config));
}

} // namespace
