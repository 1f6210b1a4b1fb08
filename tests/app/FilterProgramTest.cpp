// The filter lumotopdf run as a print server runs it: "lumotopdf job user
// title copies options [file]", the text from the file or standard input,
// the PDF alone on standard output, PAGE: and ERROR: lines on standard error.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FaultSupport.h"
#include "PdfReadBack.h"
#include "TestSupport.h"
#include "dib/BmpWriter.h"

namespace {

const std::string REPORT = "PRIMA PAGINA\r\nRIGA\rRIGA\r\n\fSECONDA PAGINA\r\n";

std::string Quoted(const std::string& s)
{
    std::string quoted = "'";
    for (const char ch : s)
        quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return quoted + "'";
}

class FilterProgramTest : public ::testing::Test {
protected:
    // Runs the filter through the shell with its input and output
    // redirected as given ("< file", "> out.pdf"), its text piped in from
    // strPipedFile when that is given.
    ProgramResult Filter(const std::vector<std::string>& args, const std::string& strRedirections,
                         const std::string& strPipedFile = "")
    {
        std::string command = Quoted(LUMO_FILTER);
        for (const std::string& arg : args)
            command += " " + Quoted(arg);
        if (!strPipedFile.empty())
            command = "cat " + Quoted(strPipedFile) + " | " + command;
        return RunProgram({"/bin/sh", "-c", command + " " + strRedirections}, dir.Path(), Environment());
    }

    // The server's environment, with the home it would write its settings
    // or caches into, if it wrote any.
    std::vector<std::string> Environment() const
    {
        std::vector<std::string> variables = {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                              "XDG_CACHE_HOME=" + home + "/.cache", "LUMO_FORMS_DIR=" + forms,
                                              "CUPS_SERVER=" + home + "/none.sock", "CUPS_SERVERROOT=" + serverRoot,
                                              "PPD=" + ppd, "FINAL_CONTENT_TYPE=" + finalType};
        variables.insert(variables.end(), env.begin(), env.end());
        return variables;
    }

    std::string Output() const
    {
        std::ifstream in(dir.Path() + "/out.pdf", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // The files left in a folder, recursively.
    static std::vector<std::string> FilesIn(const std::string& strFolder)
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(strFolder))
            files.push_back(entry.path().string());
        return files;
    }

    TempDir dir;
    std::string home = dir.Folder("home");
    std::string forms = [this] {
        dir.Folder("forms");
        std::filesystem::copy_file(std::string(LUMO_SOURCE_DIR) + "/examples/form.bmp",
                                   dir.Path() + "/forms/bolla.bmp");
        return dir.Path() + "/forms";
    }();
    std::string text = dir.Write("report.txt", REPORT);
    std::string serverRoot = dir.Path() + "/server"; // the print server's folder, with no cupsd.conf unless a test writes one
    std::string ppd; // the queue's PPD, as the server names it; none when empty
    std::string finalType; // the format the queue's road ends in, as the server names it
    std::vector<std::string> env; // more of the server's environment for the filter ("TMPDIR=...")
};

TEST_F(FilterProgramTest, TextFromAFileOrStandardInputBecomesThePdfOnStandardOutput)
{
    const std::string options = "lumo-options=\"1 P couriernew b n 1006 bolla.bmp 0 0 2100 2970\"";
    const std::vector<std::string> args = {"7", "anna", "Bolla di marzo", "1", options};
    struct Case {
        std::vector<std::string> args;
        std::string strRedirections;
        std::string strPipedFile;
    };
    const std::vector<std::string> withFile = [&] {
        std::vector<std::string> all = args;
        all.push_back("report.txt");
        return all;
    }();
    const Case cases[] = {
        {withFile, "> out.pdf", ""},
        {args, "< report.txt > out.pdf", ""}, // a file as standard input
        {args, "> out.pdf", "report.txt"},    // a pipe, as a print server gives it most often
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::filesystem::remove(dir.Path() + "/out.pdf");
        const ProgramResult result = Filter(c.args, c.strRedirections, c.strPipedFile);
        ASSERT_EQ(result.nStatus, 0) << i << ": " << result.strError;
        EXPECT_EQ(result.strError.find("ERROR:"), std::string::npos) << result.strError;
        EXPECT_NE(result.strError.find("PAGE: 1 1\nPAGE: 2 1\n"), std::string::npos) << result.strError;
        // The PDF is on standard output: no receipt says where a file went.
        EXPECT_EQ(result.strError.find("Lumo PDF:"), std::string::npos) << result.strError;
        const std::string pdf = Output();
        ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u) << i; // nothing else before it on standard output
        EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
        const std::string path = dir.Path() + "/out.pdf";
        EXPECT_EQ(CommandOutput("qpdf --check " + Quoted(path) + " >/dev/null 2>&1; echo $?"), "0\n");
        EXPECT_NE(PdfCatalog(path).find("/PrintScaling /None"), std::string::npos) << PdfCatalog(path);
        const std::string info = CommandOutput("pdfinfo " + Quoted(path));
        EXPECT_EQ(ReportField(info, "Pages"), "2");
        EXPECT_EQ(ReportField(info, "Title"), "Bolla di marzo"); // the job's title, not a file name
        EXPECT_EQ(CommandOutput("pdfimages -list " + Quoted(path) + " | grep -c image"), "2\n");
        EXPECT_NE(CommandOutput("pdftotext " + Quoted(path) + " -").find("SECONDA PAGINA"), std::string::npos);
    }
    // Nothing written but the output: no settings, no cache, no file beside the text.
    EXPECT_TRUE(FilesIn(home).empty()) << FilesIn(home).front();
    EXPECT_EQ(FilesIn(dir.Path() + "/forms").size(), 1u);
}

// Copies are made once: the job's own (-n) after the filter, by CUPS's
// filters or the printer, so the PDF holds one; the copies word's inside the
// PDF, collated. The sheets are counted once too: by the filter's PAGE:
// lines only where the queue takes its PDF as the printer's (an older form
// queue's PPD, or none, and on the road to PostScript, where no filter after
// it counts them), else by the CUPS filter that follows it.
TEST_F(FilterProgramTest, CopiesAreMadeOnceAndCountedOnce)
{
    const std::string passesOn = dir.Write("passes-on.ppd", "*PPD-Adobe: \"4.3\"\n"
                                                            "*cupsFilter2: \"application/vnd.lumo-cups-pdf "
                                                            "application/pdf 0 -\"\n");
    const std::string lumoLast = dir.Write("lumo-last.ppd", "*PPD-Adobe: \"4.3\"\n"
                                                            "*cupsFilter2: \"text/plain application/pdf 0 lumotopdf\"\n");
    struct Case {
        const char* pszJobCopies;
        const char* pszWord;
        std::string strPpd;
        const char* pszPages;      // in the PDF
        const char* pszPageLines;  // on standard error
        const char* pszFinalType = "application/pdf";
    } cases[] = {
        {"3", "1", "", "2", "PAGE: 1 3\nPAGE: 2 3\n"},
        {"3", "5", "", "2", "PAGE: 1 3\nPAGE: 2 3\n"}, // the job's copies replace the word
        {"1", "3", "", "6", "PAGE: 1 3\nPAGE: 2 3\n"},
        {"1", "-2", "", "2", "PAGE: 1 1\nPAGE: 2 1\n"},
        {"3", "1", lumoLast, "2", "PAGE: 1 3\nPAGE: 2 3\n"},
        {"3", "1", passesOn, "2", ""},
        {"1", "3", passesOn, "6", ""},
        {"3", "1", passesOn, "2", "", "image/pwg-raster"},
        {"3", "1", passesOn, "2", "PAGE: 1 3\nPAGE: 2 3\n", "application/vnd.cups-postscript"},
        {"1", "3", passesOn, "6", "PAGE: 1 3\nPAGE: 2 3\n", "application/vnd.cups-postscript"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("-n ") + c.pszJobCopies + ", word " + c.pszWord + ", PPD " + c.strPpd + ", to " +
                     c.pszFinalType);
        ppd = c.strPpd;
        finalType = c.pszFinalType;
        const ProgramResult result = Filter(
            {"8", "anna", "copie", c.pszJobCopies, "lumo-options=\"" + std::string(c.pszWord) + " L\"", "report.txt"},
            "> out.pdf");
        ASSERT_EQ(result.nStatus, 0) << result.strError;
        std::string pageLines;
        for (size_t at = result.strError.find("PAGE:"); at != std::string::npos;
             at = result.strError.find("PAGE:", at + 1))
            pageLines += result.strError.substr(at, result.strError.find('\n', at) + 1 - at);
        EXPECT_EQ(pageLines, c.pszPageLines);
        const std::string info = CommandOutput("pdfinfo " + Quoted(dir.Path() + "/out.pdf"));
        EXPECT_EQ(ReportField(info, "Pages"), c.pszPages);
        EXPECT_EQ(ReportField(info, "Page size"), "841.89 x 595.276 pts (A4)");
    }
}

// The filter pages as the program does: a page ends where the server's
// sheet ends, and what did not fit is said in an INFO line; the job succeeds.
TEST_F(FilterProgramTest, PagesFollowTheSheetAndWideLinesAreAnInfoLine)
{
    std::string text;
    for (int n = 1; n <= 250; ++n)
        text += "RIGA " + std::to_string(n) + (n <= 3 ? std::string(120, 'x') : std::string()) + "\r\n";
    dir.Write("long.txt", text);
    struct Case {
        const char* pszOptions;
        int nPages; // 250 lines at 6 lpi, landscape: 49 a sheet on A4, 51 on Letter
        const char* pszInfo;
    } cases[] = {
        {"lumo-options=\"1 L couriernew n n 10\"", 6,
         "INFO: Lumo: righe più larghe del foglio: 3 righe oltre la colonna 116\n"},
        {"media=Letter lumo-options=\"1 L couriernew n n 10\"", 5,
         "INFO: Lumo: righe più larghe del foglio: 3 righe oltre la colonna 110\n"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = Filter({"9", "anna", "lungo", "1", c.pszOptions, "long.txt"}, "> out.pdf");
        ASSERT_EQ(result.nStatus, 0) << result.strError;
        EXPECT_EQ(result.strError.find("ERROR:"), std::string::npos) << result.strError;
        EXPECT_NE(result.strError.find(c.pszInfo), std::string::npos) << result.strError;
        EXPECT_NE(result.strError.find("PAGE: " + std::to_string(c.nPages) + " 1\n"), std::string::npos)
            << result.strError;
        const std::string info = CommandOutput("pdfinfo " + Quoted(dir.Path() + "/out.pdf"));
        EXPECT_EQ(ReportField(info, "Pages"), std::to_string(c.nPages));
        const std::string pdfText = CommandOutput("pdftotext " + Quoted(dir.Path() + "/out.pdf") + " -");
        EXPECT_NE(pdfText.find("RIGA 250"), std::string::npos);
    }
}

// A form the filter cannot use, whatever the reason, fails the job before
// its first page: one ERROR line naming the form and why, and nothing on
// standard output, so that no page is ever printed without its form (a job
// the server restarts fails again the same way).
TEST_F(FilterProgramTest, FormThatCannotBeUsedFailsTheJobBeforeItsFirstPage)
{
    struct Case {
        const char* pszForm;
        std::string bytes;
        std::string strReason;
    };
    // Run-length forms whose stream ends at once: a few bytes for any size.
    auto emptyRunLength = [](LONG width, LONG height) {
        bmp::Fields f = bmp::Of(width, height, 8, BI_RLE8, 2);
        f.image = std::string("\0\1", 2);
        return bmp::Make(f).bytes;
    };
    const std::string example = FileText(std::string(LUMO_SOURCE_DIR) + "/examples/form.bmp");
    bmp::Fields noColours = bmp::Of(64, 16, 2);
    noColours.tableEntries = 0;
    const Case cases[] = {
        {"grande.bmp", emptyRunLength(65536, 2049),
         "bitmap troppo grande: {}: 65536 x 2049 pixel, oltre il limite di 128 MB di immagine decodificata"},
        {"largo.bmp", emptyRunLength(3000000, 1),
         "bitmap troppo grande: {}: 3000000 x 1 pixel, oltre il limite di 1048576 pixel per lato"},
        {"testo.bmp", "Questo non e' un bitmap, solo testo.\r\n",
         "Invalid bitmap file: {}: non è un file BMP (non comincia con \"BM\")"},
        {"tagliato.bmp", example.substr(0, example.size() / 2),
         "Invalid bitmap file: {}: il file finisce prima dell'immagine che l'intestazione annuncia"},
        {"senza-colori.bmp", bmp::Make(noColours).bytes,
         "Invalid bitmap file: {}: tavolozza dei colori mancante o incompleta: l'intestazione annuncia 4 colori, il "
         "file ne contiene 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszForm);
        const std::string path = forms + "/" + c.pszForm;
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::filesystem::remove(dir.Path() + "/out.pdf");
        const ProgramResult result = Filter(
            {"9", "anna", "t", "1", "lumo-options=\"1 P couriernew n n 1006 " + std::string(c.pszForm) + "\"",
             "report.txt"},
            "> out.pdf");
        EXPECT_EQ(result.nStatus, 1) << result.strError;
        std::string reason = c.strReason;
        reason.replace(reason.find("{}"), 2, std::filesystem::canonical(path).string());
        EXPECT_EQ(result.strError, "ERROR: Lumo: " + reason + "\n");
        EXPECT_EQ(Output(), "");
    }
}

TEST_F(FilterProgramTest, FailuresGiveAnErrorLineAndNoPdf)
{
    dir.Write("empty.txt", "");
    std::filesystem::create_directories(dir.Path() + "/folder.txt");
    dir.Write("secret.bmp", "BM");
    struct Case {
        std::vector<std::string> args;
        std::string strRedirections;
        std::string strError; // a line of standard error starts with it
    };
    const std::string bad = "lumo-options=\"1 P couriernew n n 1006 ";
    const Case cases[] = {
        {{"1", "u", "t", "1", "", "empty.txt"}, "> out.pdf", "ERROR: Lumo: file vuoto"},
        {{"1", "u", "t", "1", ""}, "< /dev/null > out.pdf", "ERROR: Lumo: file vuoto"},
        {{"1", "u", "t", "1", "", "missing.txt"}, "> out.pdf",
         "ERROR: The text to print cannot be read: missing.txt: No such file or directory"},
        {{"1", "u", "t", "1", "", "folder.txt"}, "> out.pdf",
         "ERROR: The text to print cannot be read: folder.txt: Is a directory"},
        {{"1", "u", "t", "1", bad + "../secret.bmp\"", "report.txt"}, "> out.pdf", "ERROR: Form name not allowed"},
        {{"1", "u", "t", "1", bad + "nessuno.bmp\"", "report.txt"}, "> out.pdf",
         "ERROR: Form not found in the forms folders"},
        {{"1", "u", "t", "1", "lumo-options=\"1 P couriernew n n 0\"", "report.txt"}, "> out.pdf",
         "ERROR: Lumo: dimensione Font = 0"},
        {{"1", "u", "t", "1"}, "> out.pdf", "Usage: "},
        {{"1", "u", "t", "1", "", "report.txt", "extra"}, "> out.pdf", "Usage: "},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir.Path() + "/out.pdf");
        const ProgramResult result = Filter(c.args, c.strRedirections);
        EXPECT_EQ(result.nStatus, 1) << c.strError << "\n" << result.strError;
        EXPECT_TRUE(result.strError.rfind(c.strError, 0) == 0 ||
                    result.strError.find("\n" + c.strError) != std::string::npos)
            << c.strError << "\n" << result.strError;
        EXPECT_EQ(result.strError.find("PAGE:"), std::string::npos) << result.strError;
        EXPECT_EQ(Output(), "") << c.strError;
    }
}

// A job's file that is no regular file is refused at once, named, without
// a byte of it read: a device that never ends, a FIFO nobody writes to, a
// socket, a folder.
TEST_F(FilterProgramTest, JobFilesThatAreNoFilesAreRefusedAtOnce)
{
    const FifoWithoutWriter fifo(dir.Path() + "/fifo.txt");
    const std::string socketPath = dir.Path() + "/socket.txt";
    const int fdSocket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(fdSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << socketPath;
    dir.Folder("folder.txt");
    const std::string notRegular = "not a regular file (a FIFO, a device or a socket)";
    const struct {
        std::string strFile;
        std::string strWhy;
    } cases[] = {
        {"/dev/zero", notRegular},
        {fifo.Path(), notRegular},
        {socketPath, notRegular},
        {"folder.txt", "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strFile);
        std::filesystem::remove(dir.Path() + "/out.pdf");
        const ProgramResult result = Filter({"13", "anna", "t", "1", "", c.strFile}, "> out.pdf");
        EXPECT_EQ(result.nStatus, 1) << result.strError;
        EXPECT_EQ(result.strError, "ERROR: The text to print cannot be read: " + c.strFile + ": " + c.strWhy + "\n");
        EXPECT_EQ(Output(), "");
    }
    EXPECT_FALSE(fifo.Rescued()) << "the filter waited for a writer of the FIFO";
    ::close(fdSocket);
}

// Standard input, the print server's pipe from the filter before, is
// copied into a file of the server's temporary folder that has no name:
// nothing is left there after the job, and a folder that cannot take it
// fails the job with the folder and the reason.
TEST_F(FilterProgramTest, StandardInputIsCopiedIntoTheTemporaryFolder)
{
    const std::string tmp = dir.Folder("tmp");
    env = {"TMPDIR=" + tmp};
    const ProgramResult printed = Filter({"14", "anna", "t", "1", ""}, "> out.pdf", "report.txt");
    ASSERT_EQ(printed.nStatus, 0) << printed.strError;
    EXPECT_EQ(ReportField(CommandOutput("pdfinfo " + Quoted(dir.Path() + "/out.pdf")), "Pages"), "2");
    EXPECT_TRUE(FilesIn(tmp).empty());

    std::string big;
    while (big.size() < (3u << 20))
        big += "RIGA DI UN RAPPORTO LUNGO, PIU' GRANDE DEL DISCO TEMPORANEO\r\n";
    dir.Write("grande.txt", big);
    std::unique_ptr<SmallDisk> disk;
    if (::geteuid() == 0)
        disk = std::make_unique<SmallDisk>(dir.Path() + "/disco");
    struct Case {
        std::string strTmp;
        std::string strWhy;
    };
    std::vector<Case> cases = {{dir.Path() + "/manca", "no file of its own in the temporary folder " + dir.Path() +
                                                           "/manca: No such file or directory"}};
    if (disk && disk->Mounted())
        cases.push_back({disk->Path(), "its copy in the temporary folder " + disk->Path() + ": No space left on device"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strTmp);
        env = {"TMPDIR=" + c.strTmp};
        std::filesystem::remove(dir.Path() + "/out.pdf");
        const ProgramResult refused = Filter({"14", "anna", "t", "1", ""}, "> out.pdf", "grande.txt");
        EXPECT_EQ(refused.nStatus, 1) << refused.strError;
        EXPECT_EQ(refused.strError, "ERROR: The text to print cannot be read: standard input: " + c.strWhy + "\n");
        EXPECT_EQ(Output(), "");
    }
    if (!disk || !disk->Mounted())
        GTEST_SKIP() << "no small disk of the test's own (mounting a tmpfs needs root)";
    EXPECT_TRUE(FilesIn(disk->Path()).empty());
}

// Messages about the text name the job's file as the server named it, else
// the job's title; a name that would read as a switch is written as a path
// and prints as a text; a name's control characters and bytes that are not
// UTF-8 are written out.
TEST_F(FilterProgramTest, MessagesNameTheJobsFileElseItsTitle)
{
    dir.Write("vuoto.txt", "");
    dir.Write("-p", REPORT);
    struct Case {
        std::vector<std::string> args;
        std::string strRedirections;
        std::string strError; // standard error, whole; empty: the job prints
    };
    const Case cases[] = {
        {{"15", "anna", "Bolla di marzo", "1", "", "vuoto.txt"}, "> out.pdf", "ERROR: Lumo: file vuoto: vuoto.txt\n"},
        {{"15", "anna", "Bolla di marzo", "1", ""}, "< /dev/null > out.pdf", "ERROR: Lumo: file vuoto: Bolla di marzo\n"},
        {{"15", "anna", "", "1", ""}, "< /dev/null > out.pdf", "ERROR: Lumo: file vuoto: standard input\n"},
        {{"15", "anna", "-p", "1", ""}, "< /dev/null > out.pdf", "ERROR: Lumo: file vuoto: ./-p\n"},
        {{"15", "anna", "/px", "1", ""}, "< /dev/null > out.pdf", "ERROR: Lumo: file vuoto: ./px\n"},
        {{"15", "anna", "Citt\xC3\xA0 \xE2\x82\xAC \xC2\x9B" "2J \xE8", "1", ""}, "< /dev/null > out.pdf",
         "ERROR: Lumo: file vuoto: Citt\xC3\xA0 \xE2\x82\xAC \\xC2\\x9B2J \\xE8\n"},
        // Names that read as switches are the text all the same.
        {{"15", "anna", "/px", "1", ""}, "< report.txt > out.pdf", ""},
        {{"15", "anna", "/pt", "1", "", "-p"}, "> out.pdf", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[2] + " " + c.strRedirections);
        std::filesystem::remove(dir.Path() + "/out.pdf");
        const ProgramResult result = Filter(c.args, c.strRedirections);
        EXPECT_EQ(result.strError.find("/proc/"), std::string::npos) << result.strError;
        if (c.strError.empty()) {
            EXPECT_EQ(result.nStatus, 0) << result.strError;
            EXPECT_EQ(result.strError, "PAGE: 1 1\nPAGE: 2 1\n");
            continue;
        }
        EXPECT_EQ(result.nStatus, 1) << result.strError;
        EXPECT_EQ(result.strError, c.strError);
        EXPECT_EQ(Output(), "");
    }
}

// What a server line quotes of a job (here a form's name) keeps valid UTF-8
// as it is and writes out C1 controls and bytes that are not UTF-8, as it
// writes out ASCII's control characters.
TEST_F(FilterProgramTest, ServerLinesWriteOutC1ControlsAndBytesThatAreNotUtf8)
{
    const std::string name = "modulo_\xC3\xA8_\xC2\x9B" "2J_\x9B" "2J_\xE8_\xC0\xAF.bmp";
    const ProgramResult result =
        Filter({"16", "anna", "t", "1", "lumo-options='1 P couriernew n n 10 " + name + "'", "report.txt"}, "> out.pdf");
    EXPECT_EQ(result.nStatus, 1) << result.strError;
    EXPECT_EQ(result.strError, "ERROR: Form not found in the forms folders (" + forms +
                                   "): modulo_\xC3\xA8_\\xC2\\x9B2J_\\x9B2J_\\xE8_\\xC0\\xAF.bmp\n");
}

// The filter's words are the job's: no option file beside the text is read,
// whatever the job's file or title is called.
TEST_F(FilterProgramTest, NoOptionFileBesideTheTextIsRead)
{
    dir.Write("report.txt$", "1 P couriernew n n 0");
    dir.Write("Bolla$", "1 P couriernew n n 0");
    for (const std::string& redirections : {std::string("> out.pdf"), std::string("< report.txt > out.pdf")}) {
        SCOPED_TRACE(redirections);
        std::vector<std::string> args = {"17", "anna", "Bolla", "1", ""};
        if (redirections == "> out.pdf")
            args.push_back("report.txt");
        const ProgramResult result = Filter(args, redirections);
        EXPECT_EQ(result.nStatus, 0) << result.strError;
        EXPECT_EQ(result.strError, "PAGE: 1 1\nPAGE: 2 1\n");
    }
}

// Standard error is the print server's control channel: every line of it
// begins with one of the filter's own prefixes, never with the job's text.
void ExpectOnlyFilterLines(const std::string& strError)
{
    static const char* const PREFIXES[] = {"ERROR: ", "WARNING: ", "INFO: ", "DEBUG: ", "PAGE: "};
    std::istringstream lines(strError);
    std::string line;
    while (std::getline(lines, line)) {
        bool bKnown = false;
        for (const char* pszPrefix : PREFIXES)
            bKnown = bKnown || line.rfind(pszPrefix, 0) == 0;
        EXPECT_TRUE(bKnown) << "a line not the filter's: " << line << "\nin:\n" << strError;
    }
}

size_t CountLines(const std::string& strText, const std::string& strStart)
{
    size_t nLines = 0;
    std::istringstream lines(strText);
    std::string line;
    while (std::getline(lines, line))
        nLines += line.rfind(strStart, 0) == 0 ? 1 : 0;
    return nLines;
}

// A job's word with a control character would put the job's text at the
// start of a line on the control channel: the job is refused with one
// ERROR line that shows the word written out.
TEST_F(FilterProgramTest, WordsWithControlCharactersAreRefusedInOneLine)
{
    struct Case {
        std::string strOptions;
        std::string strShown; // the word, as the ERROR line writes it
    };
    const Case cases[] = {
        {"lumo-options='1 P couriernew n n 10 x.bmp\nPPD:DefaultPageSize=Letter\nSTATE:+paused 0 0 0 0'",
         "x.bmp\\nPPD:DefaultPageSize=Letter\\nSTATE:+paused"},
        {"lumo-options='1 P couriernew n n 10 bolla.bmp\r\nATTR:marker-levels=1'",
         "bolla.bmp\\r\\nATTR:marker-levels=1"},
        {"lumo-options='2\nSTATE:+paused L'", "2\\nSTATE:+paused"},
        {std::string("lumo-options='1 P courier\x01\x1b\x7f'"), "courier\\x01\\x1B\\x7F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strShown);
        std::filesystem::remove(dir.Path() + "/out.pdf");
        const ProgramResult result = Filter({"3", "anna", "t", "1", c.strOptions, "report.txt"}, "> out.pdf");
        EXPECT_EQ(result.nStatus, 1) << result.strError;
        EXPECT_EQ(result.strError,
                  "ERROR: Lumo: parola di lumo-options con un carattere di controllo, lavoro rifiutato: \"" +
                      c.strShown + "\"\n");
        ExpectOnlyFilterLines(result.strError);
        EXPECT_EQ(Output(), "");
    }
}

// Messages that quote what came with a job (the file's name, the title)
// stay one line each, whatever the job held.
TEST_F(FilterProgramTest, MessagesQuotingTheJobStayOnTheirLines)
{
    dir.Write("vuoto\nPPD:DefaultPageSize=Letter.txt", "");
    const std::vector<std::string> args[] = {
        {"4", "anna", "titolo\nSTATE:+paused", "1", "", "manca\nSTATE:+paused"},
        {"4", "anna", "titolo\nSTATE:+paused", "1", "", "vuoto\nPPD:DefaultPageSize=Letter.txt"},
        {"4", "anna\nSTATE:+paused", "titolo\nPPD:DefaultPageSize=Letter", "1", "lumo-options='1 P couriernew n n 10'",
         "report.txt"},
    };
    for (const std::vector<std::string>& c : args) {
        SCOPED_TRACE(c.back());
        const ProgramResult result = Filter(c, "> out.pdf");
        ExpectOnlyFilterLines(result.strError);
        EXPECT_LE(CountLines(result.strError, "ERROR: "), 1u) << result.strError;
    }
}

// A job's words are the job's, wherever they stand: never one of the
// program's switches. The text prints, with the words read as words.
TEST_F(FilterProgramTest, SwitchLikeWordsAreWordsAndTheTextPrints)
{
    for (const std::string word : {"/dde", "-dde", "/Unregister", "/p", "/px", "/pt", "-p", "/Embedding"}) {
        for (const std::string& words : {word, "1 P " + word, "2 " + word + " couriernew n n 10"}) {
            SCOPED_TRACE(words);
            std::filesystem::remove(dir.Path() + "/out.pdf");
            const ProgramResult result =
                Filter({"5", "anna", "t", "1", "lumo-options=\"" + words + "\"", "report.txt"}, "> out.pdf");
            ASSERT_EQ(result.nStatus, 0) << result.strError;
            ExpectOnlyFilterLines(result.strError);
            EXPECT_EQ(result.strError.find("ERROR:"), std::string::npos) << result.strError;
            const std::string pdf = dir.Path() + "/out.pdf";
            EXPECT_EQ(ReportField(CommandOutput("pdfinfo " + Quoted(pdf)), "Pages"), words[0] == '2' ? "4" : "2");
            // Automatic pitch spaces the words out: they are read one by one.
            const std::string pdfText = CommandOutput("pdftotext " + Quoted(pdf) + " -");
            EXPECT_NE(pdfText.find("SECONDA"), std::string::npos) << pdfText;
        }
    }
}

// A forms folder whose path holds blanks: the form's path stays one word.
TEST_F(FilterProgramTest, FormsFolderWithBlanksPrintsTheForm)
{
    forms = dir.Path() + "/moduli del server";
    std::filesystem::create_directories(forms);
    std::filesystem::copy_file(std::string(LUMO_SOURCE_DIR) + "/examples/form.bmp", forms + "/bolla.bmp");
    const ProgramResult result =
        Filter({"6", "anna", "t", "1", "lumo-options=\"1 P couriernew n n 1006 bolla.bmp\"", "report.txt"}, "> out.pdf");
    ASSERT_EQ(result.nStatus, 0) << result.strError;
    ExpectOnlyFilterLines(result.strError);
    EXPECT_EQ(CommandOutput("pdfimages -list " + Quoted(dir.Path() + "/out.pdf") + " | grep -c image"), "2\n");
}

// A name of the forms folder swapped for a link out of it while jobs run:
// each job prints the form the name held when the job opened it, or is
// refused; no job ever prints the file outside, however the swaps fall
// between the filter's looking and its reading.
TEST_F(FilterProgramTest, FormSwappedForALinkOutIsNeverPrinted)
{
    const std::string inside = dir.Write("forms/dentro.bmp", bmp::Make(bmp::Of(16, 8, 24)).bytes);
    const std::string outside = dir.Write("fuori.bmp", bmp::Make(bmp::Of(24, 24, 24)).bytes);
    const std::string name = forms + "/scambio.bmp", link = forms + "/.link", hard = forms + "/.hard";
    ASSERT_EQ(::link(inside.c_str(), name.c_str()), 0);
    std::atomic<bool> bStop{false};
    std::thread swapper([&] {
        while (!bStop) {
            ::unlink(link.c_str());
            ::unlink(hard.c_str());
            if (::symlink(outside.c_str(), link.c_str()) == 0)
                ::rename(link.c_str(), name.c_str());
            if (::link(inside.c_str(), hard.c_str()) == 0)
                ::rename(hard.c_str(), name.c_str());
        }
    });
    int nPrinted = 0, nRefused = 0;
    for (int nRound = 0; nRound < 80; ++nRound) {
        SCOPED_TRACE(nRound);
        std::filesystem::remove(dir.Path() + "/out.pdf");
        const ProgramResult result = Filter(
            {"10", "anna", "t", "1", "lumo-options=\"1 P couriernew n n 1006 scambio.bmp 0 0 2100 2970\"", "report.txt"},
            "> out.pdf");
        if (result.nStatus == 0) {
            ++nPrinted;
            // Two pages, each with the form from inside and nothing else.
            const std::string images =
                CommandOutput("pdfimages -list " + Quoted(dir.Path() + "/out.pdf") + " | awk 'NR>2{print $4\"x\"$5}'");
            EXPECT_EQ(images, "16x8\n16x8\n");
        } else {
            ++nRefused;
            EXPECT_EQ(result.strError, "ERROR: Form outside the forms folder " + forms + ": scambio.bmp\n");
            EXPECT_EQ(Output(), "");
        }
    }
    bStop = true;
    swapper.join();
    // The swaps fell both ways: some jobs met the link, some the form.
    EXPECT_GT(nPrinted, 0);
    EXPECT_GT(nRefused, 0);
    RecordProperty("printed", nPrinted);
    RecordProperty("refused", nRefused);
}

// A job's copies are held to the server's MaxCopies (9999 when its
// configuration sets none), whether they come as the copies word or as the
// job's copies: past it the job is refused in one line that says the limit,
// before a page is made.
TEST_F(FilterProgramTest, CopiesPastTheServersLimitAreRefused)
{
    struct Case {
        const char* pszConfig; // cupsd.conf; null for none
        const char* pszJobCopies;
        const char* pszWord;
        long nLimit; // the limit the refusal names; 0 when the job prints
    };
    const Case cases[] = {
        {"MaxCopies 5\n", "1", "5", 0},
        {"MaxCopies 5\n", "1", "6", 5},
        {"MaxCopies 5\n", "6", "1", 5}, // the job's copies stand for the word
        {"# MaxCopies 1\nmaxcopies\t3  # the office's\n", "1", "3", 0},
        {"# MaxCopies 1\nmaxcopies\t3  # the office's\n", "1", "4x", 3},
        {"MaxCopies 2\nMaxCopies many\n", "1", "3", 2}, // a value that is no number changes nothing
        {nullptr, "1", "30000", 9999},
        {nullptr, "1", "99999999999999999999", 9999}, // no wrap-around into a small number
        {nullptr, "1", "-3", 0},                      // no copies asked: one
        {"MaxCopies 0\n", "1", "10000", 9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszConfig ? c.pszConfig : "(none)") + " -n " + c.pszJobCopies + " " + c.pszWord);
        std::filesystem::remove_all(serverRoot);
        if (c.pszConfig) {
            dir.Folder("server");
            dir.Write("server/cupsd.conf", c.pszConfig);
        }
        std::filesystem::remove(dir.Path() + "/out.pdf");
        const ProgramResult result = Filter(
            {"11", "anna", "t", c.pszJobCopies, "lumo-options=\"" + std::string(c.pszWord) + " P\"", "report.txt"},
            "> out.pdf");
        if (c.nLimit == 0) {
            EXPECT_EQ(result.nStatus, 0) << result.strError;
            EXPECT_NE(result.strError.find("PAGE: 1 "), std::string::npos) << result.strError;
            continue;
        }
        EXPECT_EQ(result.nStatus, 1) << result.strError;
        const std::string word = std::string(c.pszJobCopies) == "1" ? c.pszWord : c.pszJobCopies;
        EXPECT_EQ(result.strError, "ERROR: Lumo: numero di copie oltre il limite del server (MaxCopies " +
                                       std::to_string(c.nLimit) + "), lavoro rifiutato: \"" + word + "\"\n");
        EXPECT_EQ(Output(), "");
    }
}

// A job of 20,000 form feeds with a copies word of 9999 would be 100 million pages:
// it fails at the first page past the million one PDF holds, in an ERROR
// line that says why, having written a hundred pages and not gigabytes.
TEST_F(FilterProgramTest, AJobPastAMillionPagesFailsAtItsFirstPageTooMany)
{
    dir.Write("fogli.txt", std::string(20000, '\f'));
    const ProgramResult result = Filter({"13", "anna", "t", "1", "lumo-options=9999", "fogli.txt"}, "> out.pdf");
    EXPECT_EQ(result.nStatus, 1) << result.strError;
    EXPECT_NE(result.strError.find("PAGE: 100 9999\nERROR: Lumo: The PDF could not be written: it would hold more "
                                   "than 1000000 pages (101 pages x 9999 copies)\n"),
              std::string::npos)
        << result.strError.substr(result.strError.size() > 500 ? result.strError.size() - 500 : 0);
    EXPECT_EQ(result.strError.find("PAGE: 101 "), std::string::npos);
    EXPECT_LT(Output().size(), 100000u);
}

// A job cancelled while its copies are written (the server's SIGTERM) stops
// there: a few thousand page objects later, not after the 140 megabytes of
// its million pages.
TEST_F(FilterProgramTest, ACancelledJobStopsWhileItsCopiesAreWritten)
{
    dir.Write("fogli.txt", std::string(200, '\f')); // a hundred blank pages
    const std::string out = dir.Path() + "/out.pdf";
    RunningProgram filter({"/bin/sh", "-c", "exec " + Quoted(LUMO_FILTER) + " 14 anna t 1 lumo-options=9999 fogli.txt > out.pdf"},
                          dir.Path(), Environment());
    auto size = [&out] {
        std::error_code error;
        const auto n = std::filesystem::file_size(out, error);
        return error ? 0 : n;
    };
    // The pages are a few kilobytes: past a megabyte the copies are under way.
    ASSERT_TRUE(filter.StopWhen([&] { return size() > (1u << 20); }));
    const auto nStopped = size();
    filter.Signal(SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    filter.Signal(SIGCONT);
    const ProgramResult result = filter.Wait();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    RecordProperty("seconds_after_signal", std::to_string(seconds));
    EXPECT_EQ(result.nSignal, SIGTERM) << "status " << result.nStatus << ": " << result.strError;
    // Abandoned as a job cancelled between pages is: no error of its own.
    EXPECT_EQ(result.strError.find("ERROR:"), std::string::npos) << result.strError;
    EXPECT_LT(size(), nStopped + (2u << 20));
    // Within a second of the server's signal, as it expects of a filter.
    EXPECT_LT(seconds, 1.0);
}

// A reader of the PDF that goes away early (the print server cancelling, a
// backend that fails) ends the job with an ERROR line and a failure status,
// not with death by SIGPIPE.
TEST_F(FilterProgramTest, OutputClosedEarlyIsAnErrorLineNotASignal)
{
    // Pages of varied lines: their PDF is many times what a pipe holds.
    std::string report;
    for (int nLine = 0; nLine < 300 * 60; ++nLine)
        report += "RIGA " + std::to_string(nLine * 7919 % 100003) + " ARTICOLO " + std::to_string(nLine * 104729) +
                  (nLine % 60 == 59 ? "\r\n\f" : "\r\n");
    dir.Write("lungo.txt", report);
    const std::string command = "{ " + Quoted(LUMO_FILTER) +
                                " 12 anna t 1 '' lungo.txt 2>err.txt; echo $? >status.txt; } | head -c 100 >/dev/null";
    const ProgramResult result = RunProgram({"/bin/sh", "-c", command}, dir.Path(),
                                            {"HOME=" + home, "CUPS_SERVER=" + home + "/none.sock",
                                             "CUPS_SERVERROOT=" + serverRoot});
    ASSERT_EQ(result.nStatus, 0) << result.strError;
    auto read = [this](const char* pszName) {
        std::ifstream in(dir.Path() + "/" + pszName, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(read("status.txt"), "1\n");
    const std::string error = read("err.txt");
    ExpectOnlyFilterLines(error);
    EXPECT_EQ(CountLines(error, "ERROR: "), 1u) << error;
    EXPECT_NE(error.find("Broken pipe"), std::string::npos) << error;
}

} // namespace

namespace {

// A queue's PPD with Letter as its default and the margins of a real printer.
const char* const MARGINS_PPD = R"(*PPD-Adobe: "4.3"
*DefaultPageSize: Letter
*DefaultImageableArea: Letter
*ImageableArea A4/A4: "12 24 583.28 805.89"
*ImageableArea Letter/US Letter: "18 36 594 756"
*PaperDimension A4/A4: "595.28 841.89"
*PaperDimension Letter/US Letter: "612 792"
)";

TEST_F(FilterProgramTest, TheQueuesPpdGivesThePrintableCornerAndTheDefaultPaper)
{
    struct Case {
        const char* pszPpd; // the PPD's file name; empty: none
        const char* pszOptions;
        double cx, cy; // the page
        double x, y; // where the first word starts
    };
    dir.Write("margins.ppd", MARGINS_PPD);
    const Case cases[] = {
        {"margins.ppd", "", 612, 792, 18, 36},           // the queue's default paper, its corner
        {"margins.ppd", "media=A4", 595.276, 841.89, 12, 36}, // the job's paper, its own corner
        {"", "media=A4", 595.276, 841.89, 0, 0},         // no PPD: the whole sheet
    };
    for (const Case& c : cases) {
        ppd = *c.pszPpd ? dir.Path() + "/" + c.pszPpd : "";
        const ProgramResult result = Filter({"1", "anna", "t", "1", c.pszOptions, "report.txt"}, "> out.pdf");
        ASSERT_EQ(result.nStatus, 0) << c.pszPpd << " " << c.pszOptions << ": " << result.strError;
        const std::vector<PdfPage> pages = PdfPages(dir.Path() + "/out.pdf", "-f 1 -l 1");
        ASSERT_EQ(pages.size(), 1u);
        ASSERT_FALSE(pages[0].words.empty());
        EXPECT_NEAR(pages[0].width, c.cx, 0.01) << c.pszPpd << " " << c.pszOptions;
        EXPECT_NEAR(pages[0].height, c.cy, 0.01) << c.pszPpd << " " << c.pszOptions;
        EXPECT_NEAR(pages[0].words[0].xMin, c.x, 0.05) << c.pszPpd << " " << c.pszOptions;
        EXPECT_NEAR(pages[0].words[0].yMin, c.y, 0.05) << c.pszPpd << " " << c.pszOptions;
    }
}

TEST_F(FilterProgramTest, AnUnreadablePpdIsAWarningAndTheWholeSheet)
{
    ppd = dir.Path() + "/missing.ppd";
    const ProgramResult result = Filter({"1", "anna", "t", "1", "", "report.txt"}, "> out.pdf");
    ASSERT_EQ(result.nStatus, 0) << result.strError;
    EXPECT_NE(result.strError.find("WARNING: Lumo: PPD della coda illeggibile, margini della stampante non noti: " +
                                   ppd + ": No such file or directory\n"),
              std::string::npos)
        << result.strError;
    const std::vector<PdfPage> pages = PdfPages(dir.Path() + "/out.pdf", "-f 1 -l 1");
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_FALSE(pages[0].words.empty());
    EXPECT_NEAR(pages[0].words[0].xMin, 0, 0.05);
}

} // namespace
