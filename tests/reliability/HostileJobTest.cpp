// The print server's filter against the jobs a hostile or careless client
// sends, as cupsd runs it: every one ends on its own, soon, with an ERROR:
// line or a whole PDF, never by a signal, and within a fixed memory however
// many pages and copies it asks for. Each row's wall time and peak memory are
// measured and recorded (the test's properties, and one line a row on
// standard output); the figures of a Release build are bench/bounds.sh's.
// A job cancelled while its copies are written: FilterProgramTest.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "PdfReadBack.h"
#include "TestSupport.h"

namespace {

std::string Quoted(const std::string& s)
{
    std::string quoted = "'";
    for (const char c : s)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PPD of as many sheet names as a PPD's 8 MiB holds.
std::string HugePpd()
{
    std::string ppd = "*PPD-Adobe: \"4.3\"\n*DefaultPageSize: S0\n";
    for (int n = 0; ppd.size() < (8u << 20) - 64; ++n)
        ppd += "*PageSize S" + std::to_string(n) + ": \"\"\n";
    return ppd;
}

struct HostileJob {
    const char* pszName;
    const char* pszJobCopies;
    const char* pszOptions;
    const char* pszFile;      // relative to the test's folder, or a device
    const char* pszConfig;    // cupsd.conf; null for none
    bool bHugePpd;
    int nStatus;              // the exit status
    const char* pszError;     // a part of the ERROR: line; null for none
    long long nMaxOutput;     // bytes of PDF at most; -1: a whole PDF of nPages
    int nPages;
};

class HostileJobTest : public ::testing::TestWithParam<HostileJob> {
protected:
    TempDir dir;
    std::string home = dir.Folder("home");
    std::string serverRoot = dir.Folder("server");
};

TEST_P(HostileJobTest, EndsOnItsOwnWithinBounds)
{
    const HostileJob& c = GetParam();
    dir.Write("report.txt", "PRIMA PAGINA\r\n\fSECONDA PAGINA\r\n");
    dir.Write("fogli.txt", std::string(20000, '\f')); // 10,000 blank pages
    ::mkfifo((dir.Path() + "/fifo").c_str(), 0600);
    if (c.pszConfig)
        dir.Write("server/cupsd.conf", c.pszConfig);
    const std::string ppd = c.bHugePpd ? dir.Write("huge.ppd", HugePpd()) : "";
    const std::string file = c.pszFile[0] == '/' ? c.pszFile : dir.Path() + "/" + c.pszFile;
    const std::string command = "exec " + Quoted(LUMO_FILTER) + " 1 anna t " + c.pszJobCopies + " " +
                                Quoted(c.pszOptions) + " " + Quoted(file) + " > out.pdf";

    const auto started = std::chrono::steady_clock::now();
    const ProgramResult result = RunProgram({"/bin/sh", "-c", command}, dir.Path(),
                                            {"HOME=" + home, "CUPS_SERVER=" + home + "/none.sock",
                                             "CUPS_SERVERROOT=" + serverRoot, "PPD=" + ppd, "TMPDIR=" + dir.Path()},
                                            120);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("peak_kib", std::to_string(result.nMaxRssKb));
    std::printf("hostile job %-28s %7.2f s %8ld KiB, exit %d\n", c.pszName, seconds, result.nMaxRssKb,
                result.nStatus);

    EXPECT_EQ(result.nSignal, 0) << result.strError;
    EXPECT_EQ(result.nStatus, c.nStatus) << result.strError;
    const std::string pdf = ReadFile(dir.Path() + "/out.pdf");
    if (c.pszError) {
        const size_t nLine = result.strError.find("ERROR: ");
        EXPECT_NE(nLine, std::string::npos) << result.strError;
        EXPECT_NE(result.strError.find(c.pszError, nLine == std::string::npos ? 0 : nLine), std::string::npos)
            << result.strError.substr(result.strError.size() > 2000 ? result.strError.size() - 2000 : 0);
    } else {
        EXPECT_EQ(result.strError.find("ERROR:"), std::string::npos) << result.strError;
    }
    if (c.nMaxOutput >= 0) {
        EXPECT_LE(static_cast<long long>(pdf.size()), c.nMaxOutput);
    } else {
        const std::string info = CommandOutput("pdfinfo " + Quoted(dir.Path() + "/out.pdf"));
        EXPECT_EQ(ReportField(info, "Pages"), std::to_string(c.nPages)) << info;
    }
    // Generous beside the few megabytes it takes (the build has sanitizers):
    // what matters is that no row's memory follows its pages or copies.
    EXPECT_LT(result.nMaxRssKb, 400L * 1024);
}

const HostileJob JOBS[] = {
    {"NegativeCopiesWord", "1", "lumo-options=\"-32769 P\"", "report.txt", nullptr, false, 0, nullptr, -1, 2},
    {"NegativeWordPastMaxCopies", "1", "lumo-options=\"-4294967290 P\"", "report.txt", "MaxCopies 5\n", false, 0,
     nullptr, -1, 2},
    {"CopiesWordThatWouldWrap", "1", "lumo-options=\"4294967297 P\"", "report.txt", nullptr, false, 1,
     "Lumo: numero di copie oltre il limite del server (MaxCopies 9999)", 0, 0},
    {"HugeCopiesWord", "1", "lumo-options=\"99999999999999999999 P\"", "report.txt", "MaxCopies 5\n", false, 1,
     "Lumo: numero di copie oltre il limite del server (MaxCopies 5)", 0, 0},
    {"JobCopiesPastMaxCopies", "30000", "", "report.txt", nullptr, false, 1,
     "Lumo: numero di copie oltre il limite del server (MaxCopies 9999)", 0, 0},
    {"WordOf9999CopiesOfFormFeeds", "1", "lumo-options=9999", "fogli.txt", nullptr, false, 1,
     "Lumo: The PDF could not be written: it would hold more than 1000000 pages (101 pages x 9999 copies)", 100000, 0},
    {"Job9999CopiesOfFormFeeds", "9999", "", "fogli.txt", nullptr, false, 0, nullptr, -1, 10000},
    {"DevZeroAsTheFile", "1", "", "/dev/zero", nullptr, false, 1,
     "The text to print cannot be read: /dev/zero: not a regular file", 0, 0},
    {"FifoAsTheFile", "1", "", "fifo", nullptr, false, 1, "fifo: not a regular file", 0, 0},
    {"HugePpd", "1", "", "report.txt", nullptr, true, 0, nullptr, -1, 2},
};

void PrintTo(const HostileJob& c, std::ostream* os)
{
    *os << c.pszName;
}

INSTANTIATE_TEST_SUITE_P(Jobs, HostileJobTest, ::testing::ValuesIn(JOBS),
                         [](const ::testing::TestParamInfo<HostileJob>& info) { return info.param.pszName; });

} // namespace
