// The built-in PDF printer's sink: the PDF appears under its name only when
// the job is finished, with the user's file mode; a job that is abandoned or
// fails leaves nothing behind and the previous PDF as it was.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/spool/JobSink.h"
#include "platform/system/SystemError.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string LastErrorText()
{
    char text[600] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), LANG_USER_DEFAULT, text, sizeof text - 1,
                   nullptr);
    return text;
}

std::unique_ptr<CJobSink> OpenPdf(const std::string& strOutput, const char* pszPrinter = "Lumo PDF")
{
    JOBSETTINGS job;
    job.strPrinter = pszPrinter;
    job.strTitle = "bolla.txt";
    job.strOutput = strOutput;
    return AfxOpenJobSink(job);
}

// Sets the umask for the life of the object.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(umask(mask)) {}
    ~ScopedUmask() { umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// Runs a function in a child process, for what must not touch the test
// process (a resource limit, a mount); its text comes back, or nothing when
// the child did not end normally.
std::optional<std::string> InChild(const std::function<std::string()>& run)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string text = run();
        const ssize_t n = write(fds[1], text.data(), text.size());
        _exit(n == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

// In a child: writes to the PDF at strOutput until a write fails, and tells
// whether one failed, its text, and what the folder holds once the failure is
// reported and again after Finish and the sink's end, one line each.
std::string WriteUntilFailure(const std::string& strOutput)
{
    auto sink = OpenPdf(strOutput);
    if (!sink)
        return "open failed: " + LastErrorText();
    const std::string block(4096, 'x');
    bool bFailed = false;
    for (int i = 0; i < 256 && !bFailed; ++i)
        bFailed = !sink->Write(block.data(), block.size());
    if (!bFailed)
        return "no write failed";
    const std::string folder = std::filesystem::path(strOutput).parent_path().string();
    std::string result = LastErrorText() + "\n" + std::to_string(Names(folder).size()) + "\n";
    SetLastError(ERROR_SUCCESS);
    result += (sink->Finish() ? "finished" : LastErrorText()) + "\n";
    sink.reset();
    return result + std::to_string(Names(folder).size());
}

TEST(FileJobSinkTest, ThePdfTakesItsNameOnlyWhenFinished)
{
    // The printer's name in any letter case is the PDF printer.
    for (const char* printer : {"Lumo PDF", "lumo pdf"}) {
        TempDir dir;
        const std::string out = dir.Write("bolla.txt.pdf", "previous");
        auto sink = OpenPdf(out, printer);
        ASSERT_TRUE(sink) << LastErrorText();
        ASSERT_TRUE(sink->Write("%PDF-", 5));
        ASSERT_TRUE(sink->Write("1.4\n", 4));
        ASSERT_TRUE(sink->Write("", 0));

        // Meanwhile the bytes are in a hidden file beside the output.
        std::vector<std::string> names = Names(dir.Path());
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0].rfind(".bolla.txt.pdf.", 0), 0u) << names[0];
        EXPECT_EQ(names[0].size(), std::string(".bolla.txt.pdf.XXXXXX").size());
        EXPECT_EQ(ReadAll(dir.Path() + "/" + names[0]), "%PDF-1.4\n");
        EXPECT_EQ(ReadAll(out), "previous");

        ASSERT_TRUE(sink->Finish()) << LastErrorText();
        EXPECT_EQ(ReadAll(out), "%PDF-1.4\n");
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"bolla.txt.pdf"});
        EXPECT_EQ(sink->Receipt(), "Lumo PDF: " + out + " (0 pages)");

        // The job is over: nothing more goes to the file, and its end leaves it.
        EXPECT_FALSE(sink->Write("x", 1));
        EXPECT_FALSE(sink->Finish());
        sink->Abort();
        sink.reset();
        EXPECT_EQ(ReadAll(out), "%PDF-1.4\n");
    }
}

// Once the PDF has its name, the receipt says where it is from anywhere
// (a relative output made absolute) and how many pages it holds: those
// written, times the copies made inside it.
TEST(FileJobSinkTest, ReceiptSaysWhereThePdfIsAndItsPages)
{
    struct Case {
        short nCopies;
        int nPages;
        const char* pszPages;
    };
    const Case cases[] = {{1, 1, "1 page"}, {1, 2, "2 pages"}, {2, 1, "2 pages"}, {3, 4, "12 pages"}};
    TempDir dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    for (const Case& c : cases) {
        JOBSETTINGS job;
        job.strPrinter = "Lumo PDF";
        job.strOutput = "bolla.txt.pdf";
        job.dm.dmFields = DM_COPIES;
        job.dm.dmCopies = c.nCopies;
        auto sink = AfxOpenJobSink(job);
        ASSERT_TRUE(sink) << LastErrorText();
        EXPECT_EQ(sink->DocumentCopies(), c.nCopies);
        for (int nPage = 1; nPage <= c.nPages; ++nPage)
            sink->PageWritten(nPage);
        EXPECT_EQ(sink->Receipt(), ""); // nothing to tell before the PDF is there
        ASSERT_TRUE(sink->Write("%PDF-1.4\n", 9));
        ASSERT_TRUE(sink->Finish()) << LastErrorText();
        EXPECT_EQ(sink->Receipt(), "Lumo PDF: " + dir.Path() + "/bolla.txt.pdf (" + c.pszPages + ")");
    }
    std::filesystem::current_path(previous);
}

TEST(FileJobSinkTest, ModeIsTheUsersLessTheUmask)
{
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{027}, mode_t{077}}) {
        TempDir dir;
        const std::string out = dir.Path() + "/bolla.txt.pdf";
        {
            const ScopedUmask scoped(mask);
            auto sink = OpenPdf(out);
            ASSERT_TRUE(sink);
            ASSERT_TRUE(sink->Write("%PDF-1.4\n", 9));
            ASSERT_TRUE(sink->Finish());
        }
        struct stat st {};
        ASSERT_EQ(stat(out.c_str(), &st), 0) << out;
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
    }
}

TEST(FileJobSinkTest, AnAbandonedJobLeavesNothingAndThePreviousPdf)
{
    for (const bool bAbort : {true, false}) {
        TempDir dir;
        const std::string out = dir.Write("bolla.txt.pdf", "previous");
        auto sink = OpenPdf(out);
        ASSERT_TRUE(sink);
        ASSERT_TRUE(sink->Write("%PDF-1.4\n", 9));
        if (bAbort) {
            sink->Abort();
            EXPECT_FALSE(sink->Write("x", 1));
            EXPECT_FALSE(sink->Finish());
        }
        sink.reset();
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"bolla.txt.pdf"}) << bAbort;
        EXPECT_EQ(ReadAll(out), "previous");
    }
}

TEST(FileJobSinkTest, AJobWithNowhereToGoFailsAtOpen)
{
    TempDir dir;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(OpenPdf(""));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    const std::string out = dir.Path() + "/missing/bolla.txt.pdf";
    EXPECT_FALSE(OpenPdf(out));
    EXPECT_EQ(GetLastError(), ERROR_PRINT_SYSTEM);
    EXPECT_EQ(LastErrorText(), "The PDF file could not be created: " + out + ": " + std::strerror(ENOENT));
}

// The name is taken by a folder: the rename fails with the system's word for
// it, and the job leaves no temporary file.
TEST(FileJobSinkTest, ARenameThatFailsIsReportedAndLeavesNothing)
{
    TempDir dir;
    const std::string out = dir.Path() + "/bolla.txt.pdf";
    std::filesystem::create_directory(out);
    dir.Write("bolla.txt.pdf/inside", "x");
    auto sink = OpenPdf(out);
    ASSERT_TRUE(sink);
    ASSERT_TRUE(sink->Write("%PDF-1.4\n", 9));
    EXPECT_FALSE(sink->Finish());
    EXPECT_EQ(GetLastError(), ERROR_PRINT_SYSTEM);
    EXPECT_EQ(LastErrorText(), "The PDF file could not be written: " + out + ": " + std::strerror(EISDIR));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"bolla.txt.pdf"});
    EXPECT_TRUE(std::filesystem::is_directory(out));
}

// A full disk, for real: a small tmpfs, mounted in a mount namespace of the
// child's own, so that it goes away with the child whatever happens. Needs
// the right to mount (root with CAP_SYS_ADMIN); skipped where there is none.
TEST(FileJobSinkTest, AFullDiskIsReportedAndLeavesNothing)
{
    TempDir dir;
    const std::string mnt = dir.Path() + "/full";
    std::filesystem::create_directory(mnt);
    const std::string out = mnt + "/bolla.txt.pdf";
    const std::optional<std::string> result = InChild([&]() -> std::string {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
            return "skip: " + std::string(std::strerror(errno));
        return WriteUntilFailure(out);
    });
    ASSERT_TRUE(result);
    if (result->rfind("skip: ", 0) == 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << result->substr(6);
    const std::string text = "The PDF file could not be written: " + out + ": " + std::strerror(ENOSPC);
    // Told at once, the temporary file removed at once; Finish tells it again.
    EXPECT_EQ(*result, text + "\n0\n" + text + "\n0");
}

// Where nothing may be mounted, the same path through a write that the
// system refuses for another reason: a file size limit (EFBIG), set in a child
// with SIGXFSZ ignored so that the write fails instead of ending the process.
TEST(FileJobSinkTest, AWriteTheSystemRefusesIsReportedAndLeavesNothing)
{
    TempDir dir;
    const std::string out = dir.Path() + "/bolla.txt.pdf";
    const std::optional<std::string> result = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16384, 16384};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return std::string("setrlimit failed");
        return WriteUntilFailure(out);
    });
    ASSERT_TRUE(result);
    const std::string text = "The PDF file could not be written: " + out + ": " + std::strerror(EFBIG);
    EXPECT_EQ(*result, text + "\n0\n" + text + "\n0");
    EXPECT_TRUE(Names(dir.Path()).empty());
}

} // namespace
