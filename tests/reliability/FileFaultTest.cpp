// lumo meeting files that fail it, run as a user runs it: the disk filling
// up under the PDF, the text cut short or removed while it prints, a form or
// an option file that cannot be read, a text too large to address. Each ends
// with a message and a non-zero status and leaves no PDF, whole or partial,
// unless the job really printed whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FaultSupport.h"
#include "TestSupport.h"

namespace {

// Long enough that a job stopped as soon as it starts is far from its end.
constexpr int LONG_REPORT_PAGES = 1000;
// The most a run that refuses its text at once may hold in memory.
constexpr long MAX_REFUSAL_RSS_KB = 256 * 1024;

ProgramResult RunLumo(const std::string& strDir, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {})
{
    std::vector<std::string> argv{LUMO_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, strDir, env);
}

bool Contains(const std::string& strText, const std::string& strPart)
{
    return strText.find(strPart) != std::string::npos;
}

TEST(FileFaultTest, DiskFullWhileThePdfIsWritten)
{
    TempDir dir;
    SmallDisk disk(dir.Path() + "/disco");
    if (!disk.Mounted())
        GTEST_SKIP() << "no small disk of the test's own (mounting a tmpfs needs root): " << disk.Why();
    // The PDF of 200 pages is far larger than what is left.
    const std::string report = MarkedReport("DISCO", 200);
    for (const off_t nFree : {off_t{0}, off_t{16 * 1024}}) {
        SCOPED_TRACE(std::to_string(nFree) + " bytes left");
        std::filesystem::remove(disk.Path() + "/riempitivo");
        {
            std::ofstream(disk.Path() + "/rapporto.txt", std::ios::binary) << report;
            std::ofstream(disk.Path() + "/rapporto.txt.pdf", std::ios::binary) << "earlier PDF";
        }
        disk.FillLeaving(nFree);
        ASSERT_LE(disk.FreeBytes(), static_cast<unsigned long long>(nFree));

        const ProgramResult result = RunLumo(disk.Path(), {"/p", "rapporto.txt"});
        EXPECT_EQ(result.nStatus, 1) << result.strError;
        EXPECT_TRUE(Contains(result.strError, "The PDF file could not be written: rapporto.txt.pdf: ")) << result.strError;
        EXPECT_TRUE(Contains(result.strError, std::strerror(ENOSPC))) << result.strError;
        // No temporary file and no partial PDF; the earlier PDF as it was.
        EXPECT_EQ(FilesIn(disk.Path()), (std::vector<std::string>{"rapporto.txt", "rapporto.txt.pdf", "riempitivo"}));
        EXPECT_EQ(FileText(disk.Path() + "/rapporto.txt.pdf"), "earlier PDF");
    }
}

// The text is changed while its job is under way. A text cut short no longer
// holds the job the user started: the job is abandoned, with a message, and
// the status says so. A text removed is still whole for the program, which
// holds it open: the job prints whole, as the user asked when it began.
TEST(FileFaultTest, TextCutShortOrRemovedWhileItPrints)
{
    struct Case {
        const char* pszChange;
        std::function<void(const std::string&)> change;
        bool bPrintsWhole;
    };
    const Case cases[] = {
        {"truncated to nothing", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 0), 0); }, false},
        {"cut in half",
         [](const std::string& path) {
             ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(std::filesystem::file_size(path) / 2)), 0);
         },
         false},
        {"rewritten shorter",
         [](const std::string& path) { std::ofstream(path, std::ios::binary | std::ios::trunc) << "NUOVO\r\n"; },
         false},
        {"removed", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszChange);
        TempDir dir;
        const std::string text = dir.Write("rapporto.txt", MarkedReport("CAMBIO", LONG_REPORT_PAGES));
        RunningProgram lumo({LUMO_PROGRAM, "/p", "rapporto.txt"}, dir.Path());
        ASSERT_TRUE(lumo.StopWhen([&] { return HasTemporaryPdf(dir.Path(), "rapporto.txt"); }));
        c.change(text);
        lumo.Signal(SIGCONT);
        const ProgramResult result = lumo.Wait();
        const std::string pdf = text + ".pdf";
        if (c.bPrintsWhole) {
            EXPECT_EQ(result.nStatus, 0) << result.strError;
            EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"rapporto.txt.pdf"}));
            EXPECT_EQ(PdfPageCount(pdf), LONG_REPORT_PAGES);
            const std::string last = PdfText(pdf, "-f 1000 -l 1000");
            EXPECT_TRUE(Contains(last, "CAMBIO PAGINA 1000 RIGA 3")) << last;
        } else {
            EXPECT_EQ(result.nStatus, 1) << result.strError;
            EXPECT_TRUE(Contains(result.strError, "Lumo: file accorciato durante la stampa: rapporto.txt"))
                << result.strError;
            EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"rapporto.txt"}));
        }
    }
}

// A form or an option file that is there but cannot be read: the job would
// print with settings nobody asked for, so it does not print. A folder in the
// file's place cannot be read even by root.
TEST(FileFaultTest, FormOrOptionFileThatCannotBeReadStopsTheJob)
{
    struct Case {
        std::string strFile;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"modulo.bmp", {"/p", "rapporto.txt", "1", "P", "couriernew", "n", "n", "10", "modulo.bmp"}},
        {"rapporto.txt$", {"/p", "rapporto.txt"}},
        // A preview is refused the same way.
        {"rapporto.txt$", {"rapporto.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strFile);
        TempDir dir;
        dir.Write("rapporto.txt", MarkedReport("MODULO", 2));
        std::filesystem::create_directory(dir.Path() + "/" + c.strFile);
        const ProgramResult result = RunLumo(dir.Path(), c.args, {"QT_QPA_PLATFORM=offscreen"});
        EXPECT_EQ(result.nStatus, 1) << result.strError;
        EXPECT_TRUE(Contains(result.strError, "Lumo: errore apertura: " + c.strFile)) << result.strError;
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/rapporto.txt.pdf"));
    }
}

// The same files, regular but not readable by the user who prints. As root,
// the run is made as the user nobody, for whom permissions count.
TEST(FileFaultTest, FormOrOptionFileTheUserMayNotReadStopsTheJob)
{
    std::vector<std::string> argv;
    if (::geteuid() == 0) {
        if (!std::filesystem::exists("/usr/bin/setpriv"))
            GTEST_SKIP() << "running as root, with no setpriv to run as another user";
        argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    argv.push_back(LUMO_PROGRAM);
    struct Case {
        std::string strFile;
        std::string strContent;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"modulo.bmp", FileText(std::string(LUMO_SOURCE_DIR) + "/examples/form.bmp"),
         {"/p", "rapporto.txt", "1", "P", "couriernew", "n", "n", "10", "modulo.bmp"}},
        {"rapporto.txt$", "2 L couriernew n n 10", {"/p", "rapporto.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strFile);
        TempDir dir;
        // The folder is the user's to write in; the text theirs to read.
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
        ASSERT_EQ(::chmod(dir.Write("rapporto.txt", MarkedReport("MODULO", 2)).c_str(), 0644), 0);
        ASSERT_EQ(::chmod(dir.Write(c.strFile, c.strContent).c_str(), 0), 0);
        std::vector<std::string> run = argv;
        run.insert(run.end(), c.args.begin(), c.args.end());
        const ProgramResult result =
            RunProgram(run, dir.Path(), {"HOME=" + dir.Path(), "XDG_CONFIG_HOME=" + dir.Path() + "/.config"});
        EXPECT_EQ(result.nStatus, 1) << result.strError;
        EXPECT_TRUE(Contains(result.strError, "Lumo: errore apertura: " + c.strFile)) << result.strError;
        EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/rapporto.txt.pdf"));
    }
}

// A text of 2 GiB or more cannot be addressed by the reader's 32-bit offsets:
// it is refused at once, before a byte of it is read (the files are sparse,
// so nothing of them is on disk), and whether it is printed or previewed.
TEST(FileFaultTest, TextOf2GiBOrMoreIsRefusedAtOnce)
{
    TempDir dir;
    const std::string text = dir.Write("enorme.txt", MarkedReport("ENORME", 2));
    for (const unsigned long long nSize : {1ULL << 31, (1ULL << 32) + 10, 5ULL << 30}) {
        SCOPED_TRACE(std::to_string(nSize) + " bytes");
        if (::truncate(text.c_str(), static_cast<off_t>(nSize)) != 0)
            GTEST_SKIP() << "no sparse file of that size here: " << std::strerror(errno);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"/p", "enorme.txt"}, std::vector<std::string>{"enorme.txt"}}) {
            const ProgramResult result = RunLumo(dir.Path(), args, {"QT_QPA_PLATFORM=offscreen"});
            EXPECT_EQ(result.nStatus, 1) << result.strError;
            EXPECT_TRUE(Contains(result.strError, "Lumo: file troppo grande (2 GB o più): enorme.txt"))
                << result.strError;
            EXPECT_LT(result.nMaxRssKb, MAX_REFUSAL_RSS_KB);
            EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"enorme.txt"}));
        }
    }
}

} // namespace
