// The lumo program run as its users run it, from a script: each way of
// starting it, what it says on standard error, its exit status and the PDF
// that the built-in printer writes, read back with poppler's tools.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PdfReadBack.h"
#include "TestSupport.h"

namespace {

const std::string REPORT =
    "BOLLA DI ACCOMPAGNAMENTO N. 1234\r\n"
    "Cod.  Descrizione\r\n"
    "A001  Carta continua\r\n"
    "\f"
    "Pagina 2\r\n"
    "\f"
    "Pagina 3\r\n";

std::string Quoted(const std::string& s)
{
    return "'" + s + "'";
}

struct PdfFacts {
    int nPages = 0;
    std::string strSize; // "595.276 x 841.89": A4 portrait
    std::string strText;
};

PdfFacts ReadPdf(const std::string& path)
{
    PdfFacts facts;
    const std::string info = CommandOutput("pdfinfo " + Quoted(path) + " 2>/dev/null");
    const size_t pages = info.find("Pages:");
    if (pages != std::string::npos)
        facts.nPages = std::stoi(info.substr(info.find_first_not_of(' ', pages + 6)));
    const size_t size = info.find("Page size:");
    if (size != std::string::npos) {
        const size_t begin = info.find_first_not_of(' ', size + 10);
        facts.strSize = info.substr(begin, info.find(" pts", begin) - begin);
    }
    // Wide cells space the words out: runs of blanks count as one.
    for (const char ch : CommandOutput("pdftotext -layout " + Quoted(path) + " - 2>/dev/null"))
        if (ch != ' ' || facts.strText.empty() || facts.strText.back() != ' ')
            facts.strText += ch;
    return facts;
}

// One page's text, laid out, each run of blanks one blank.
std::string PageText(const std::string& path, int nPage)
{
    const std::string n = std::to_string(nPage);
    std::string text;
    for (const char ch : CommandOutput("pdftotext -layout -f " + n + " -l " + n + " " + Quoted(path) + " - 2>/dev/null"))
        if (ch != ' ' || text.empty() || text.back() != ' ')
            text += ch;
    return text;
}

class ProgramTest : public ::testing::Test {
protected:
    ProgramResult Run(const std::vector<std::string>& args, int nSeconds = 60)
    {
        std::vector<std::string> argv{LUMO_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, dir.Path(), {}, nSeconds);
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    std::string text = dir.Write("bolla.txt", REPORT);
};

TEST_F(ProgramTest, BatchPrintWritesThePdfBesideTheText)
{
    struct Case {
        std::vector<std::string> options;
        std::string strSize;
        int nPages; // the copies are in the PDF
    };
    const Case cases[] = {
        {{}, "595.276 x 841.89", 3},
        {{"1", "P", "couriernew", "b", "n", "1006"}, "595.276 x 841.89", 3},
        {{"2", "L", "courier", "n", "i", "1208"}, "841.89 x 595.276", 6},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"/p", "bolla.txt"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramResult result = Run(args);
        EXPECT_EQ(result.nStatus, 0) << result.strError;
        const PdfFacts pdf = ReadPdf(text + ".pdf");
        EXPECT_EQ(pdf.nPages, c.nPages);
        EXPECT_EQ(pdf.strSize, c.strSize);
        EXPECT_NE(pdf.strText.find("BOLLA DI ACCOMPAGNAMENTO"), std::string::npos);
        EXPECT_NE(pdf.strText.find("Pagina 3"), std::string::npos);
        EXPECT_EQ(Files(), (std::vector<std::string>{"bolla.txt", "bolla.txt.pdf"}));
        // Standard error is no terminal here: no progress line.
        EXPECT_EQ(result.strError.find("printing page"), std::string::npos) << result.strError;
    }
}

// A batch job into "Lumo PDF" says where the PDF went, one line as lp says
// its request id: the absolute path and the pages the file holds.
TEST_F(ProgramTest, BatchPrintSaysWhereThePdfWent)
{
    dir.Write("una.txt", "UNA PAGINA\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string strLine;
    };
    const Case cases[] = {
        {{"/p", "bolla.txt"}, "Lumo PDF: " + text + ".pdf (3 pages)\n"},
        {{"/p", "una.txt"}, "Lumo PDF: " + dir.Path() + "/una.txt.pdf (1 page)\n"},
        {{"/p", "bolla.txt", "2"}, "Lumo PDF: " + text + ".pdf (6 pages)\n"},
        {{"/pt", "bolla.txt", "Lumo PDF", "driver", "port"}, "Lumo PDF: " + text + ".pdf (3 pages)\n"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = Run(c.args);
        EXPECT_EQ(result.nStatus, 0) << result.strError;
        // That line first, and nothing else of Lumo's.
        EXPECT_EQ(result.strError.substr(0, c.strLine.size()), c.strLine) << result.strError;
        EXPECT_EQ(result.strError.find("Lumo", c.strLine.size()), std::string::npos) << result.strError;
    }
}

// Standard error a pipe whose reader has gone (a script's pager that quit):
// the receipt and the messages are lost, the run is not. The PDF is whole
// and the status says what the run did, not death by SIGPIPE.
TEST_F(ProgramTest, StandardErrorWithNoReaderEndsNoRun)
{
    dir.Write("vuoto.txt", "");
    struct Case {
        const char* pszText;
        int nStatus;
        int nPages; // of the PDF beside bolla.txt
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"bolla.txt", 0, 3, {"bolla.txt", "bolla.txt.pdf", "vuoto.txt"}},
        {"vuoto.txt", 1, 0, {"bolla.txt", "vuoto.txt"}}, // its message had nowhere to go
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        std::filesystem::remove(text + ".pdf");
        // A pipe's write end whose only reader is closed before the program starts.
        const std::string command = "mkfifo pipe && exec 3<>pipe 4>pipe 3<&- && rm pipe && exec " +
                                    Quoted(LUMO_PROGRAM) + " /p " + c.pszText + " 2>&4";
        const ProgramResult result = RunProgram({"/bin/sh", "-c", command}, dir.Path());
        EXPECT_EQ(result.nSignal, 0);
        EXPECT_EQ(result.nStatus, c.nStatus) << result.strError;
        EXPECT_EQ(Files(), c.files);
        EXPECT_EQ(ReadPdf(text + ".pdf").nPages, c.nPages);
    }
}

// Copies for "Lumo PDF" are pages of the PDF, collated: 1, 2, 3, 1, 2, 3.
TEST_F(ProgramTest, CopiesAreCollatedInsideThePdf)
{
    const ProgramResult result = Run({"/p", "bolla.txt", "2", "P"});
    ASSERT_EQ(result.nStatus, 0) << result.strError;
    const std::string pdf = text + ".pdf";
    ASSERT_EQ(ReadPdf(pdf).nPages, 6);
    const char* const firstLines[] = {"BOLLA DI ACCOMPAGNAMENTO", "Pagina 2", "Pagina 3"};
    for (int nPage = 1; nPage <= 6; ++nPage) {
        const std::string page = PageText(pdf, nPage);
        EXPECT_NE(page.find(firstLines[(nPage - 1) % 3]), std::string::npos) << "page " << nPage << ": " << page;
    }
}

TEST_F(ProgramTest, PrinterStepThenBatchPrintOnTheNewDefault)
{
    // The stored landscape of the named printer is the job's: the job takes it.
    const ProgramResult result = Run({"/p", "/px", "bolla.txt", "Lumo PDF", "1", "L"});
    EXPECT_EQ(result.nStatus, 0) << result.strError;
    EXPECT_EQ(ReadPdf(text + ".pdf").strSize, "841.89 x 595.276");
}

TEST_F(ProgramTest, BatchPrintStartsNoWindowSystem)
{
    // Were a window system started, Qt would fail for want of an X display.
    std::filesystem::copy_file(std::string(LUMO_SOURCE_DIR) + "/examples/form.bmp", dir.Path() + "/form.bmp");
    const ProgramResult result =
        RunProgram({LUMO_PROGRAM, "/p", "bolla.txt", "1", "P", "couriernew", "b", "n", "10", "form.bmp"}, dir.Path(),
                   {"QT_QPA_PLATFORM=xcb", "DISPLAY=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(result.nStatus, 0) << result.strError;
    EXPECT_EQ(ReadPdf(text + ".pdf").nPages, 3);
}

// A job with every feature: a form bitmap, bold (struck twice), underline,
// box drawing in the DOS code page, many pages.
TEST_F(ProgramTest, EveryFeatureMakesAValidSearchablePdf)
{
    std::string report;
    for (int page = 1; page <= 12; ++page) {
        report += "FATTURA N. " + std::to_string(page) + "\r" + "FATTURA N. " + std::to_string(page) + "\r\n";
        report += "TOTALE\r______\r\n";
        report += "\xC9\xCD\xCD\xBB \xBA\xDB\xBA \xC8\xCD\xCD\xBC\r\n"; // a box, in code page 437
        report += "ultima riga " + std::to_string(page) + "\r\n";
        if (page < 12)
            report += "\f";
    }
    dir.Write("tutto.txt", report);
    std::filesystem::copy_file(std::string(LUMO_SOURCE_DIR) + "/examples/form.bmp", dir.Path() + "/form.bmp");
    const ProgramResult result =
        Run({"/p", "tutto.txt", "1", "P", "courieroem", "n", "n", "1006", "form.bmp", "0", "0", "2100", "2970"});
    ASSERT_EQ(result.nStatus, 0) << result.strError;
    const std::string pdf = dir.Path() + "/tutto.txt.pdf";

    EXPECT_EQ(std::system(("qpdf --check '" + pdf + "' > /dev/null").c_str()), 0) << CommandOutput("qpdf --check '" + pdf + "'");
    EXPECT_EQ(ReadPdf(pdf).nPages, 12);
    // Every font embedded as a subset, with its text map.
    const std::string fonts = CommandOutput("pdffonts '" + pdf + "'");
    std::istringstream lines(fonts);
    std::string line;
    int nFonts = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '-' || line.rfind("name", 0) == 0)
            continue;
        ++nFonts;
        EXPECT_NE(line.find("yes yes yes"), std::string::npos) << line;
        EXPECT_NE(line.find('+'), std::string::npos) << line; // a subset's tagged name
    }
    EXPECT_GE(nFonts, 2) << fonts; // normal and bold
    // The text comes back, box drawing included, from the first and last page.
    const std::string first = CommandOutput("pdftotext -f 1 -l 1 '" + pdf + "' -");
    const std::string last = CommandOutput("pdftotext -f 12 -l 12 '" + pdf + "' -");
    EXPECT_NE(first.find("FATTURA N. 1"), std::string::npos) << first;
    EXPECT_NE(first.find("\u2554\u2550\u2550\u2557"), std::string::npos) << first;
    EXPECT_NE(last.find("ultima riga 12"), std::string::npos) << last;
    // The form is one image object, drawn on every page.
    const std::string images = CommandOutput("pdfimages -list '" + pdf + "'");
    std::istringstream rows(images);
    std::set<std::string> objects;
    int nUses = 0;
    while (std::getline(rows, line)) {
        std::istringstream fields(line);
        std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
        if (!(fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object) ||
            type != "image")
            continue;
        ++nUses;
        objects.insert(object);
        EXPECT_EQ(bpc, "1") << line; // a 1-bit form stays 1-bit
    }
    EXPECT_EQ(nUses, 12) << images;
    EXPECT_EQ(objects.size(), 1u) << images;
}

// "--help" and "--version" alone are answered on standard output, with no
// window, file or message box.
TEST_F(ProgramTest, HelpAndVersionAnswerOnStandardOutput)
{
    struct Case {
        const char* pszArg;
        std::vector<std::string> lines; // each is in the output
    };
    const Case cases[] = {
        {"--help",
         {"Usage: lumo [/p] [/px | /pt] file", "lumo --help | --version", "Examples:", "See lumo(1)."}},
        {"--version", {"lumo " LUMO_VERSION "\n"}},
    };
    for (const Case& c : cases) {
        const ProgramResult result = RunProgram(
            {"/bin/sh", "-c", Quoted(LUMO_PROGRAM) + " " + c.pszArg + " > answer.txt"}, dir.Path(), {"DISPLAY=:99"});
        EXPECT_EQ(result.nStatus, 0) << c.pszArg << result.strError;
        EXPECT_EQ(result.strError, "") << c.pszArg;
        std::ifstream in(dir.Path() + "/answer.txt");
        const std::string answer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const std::string& line : c.lines)
            EXPECT_NE(answer.find(line), std::string::npos) << c.pszArg << ": " << line << "\n" << answer;
        std::filesystem::remove(dir.Path() + "/answer.txt");
        EXPECT_EQ(Files(), std::vector<std::string>{"bolla.txt"});
    }
}

// One usage, and every printing example of --help prints as it is written,
// with a real printer's name in place of the example's.
TEST_F(ProgramTest, HelpGivesOneUsageAndExamplesThatRun)
{
    const std::string help = CommandOutput(Quoted(LUMO_PROGRAM) + " --help");
    EXPECT_EQ(help.find("Usage:"), help.rfind("Usage:")) << help;
    // The usage text of a wrong command line is not a second usage here.
    EXPECT_EQ(help.find("fstampa"), std::string::npos) << help;
    std::filesystem::copy_file(std::string(LUMO_SOURCE_DIR) + "/examples/form.bmp", dir.Path() + "/form.bmp");
    // The printer step's settings stay in a home of this test's own.
    const TempDir home;
    std::istringstream lines(help.substr(help.find("Examples:")));
    int nRun = 0;
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("lumo /p");
        if (at == std::string::npos)
            continue;
        std::string command = line.substr(at + 4);
        if (const size_t printer = command.find("\"laser_ufficio\""); printer != std::string::npos)
            command.replace(printer, 15, "\"Lumo PDF\"");
        // The printer step and preview of /px, printed at once.
        if (command.rfind(" /px", 0) == 0)
            command = " /p" + command;
        const ProgramResult result = RunProgram({"/bin/sh", "-c", Quoted(LUMO_PROGRAM) + command}, dir.Path(),
                                                {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path() + "/.config"});
        EXPECT_EQ(result.nStatus, 0) << line << "\n" << result.strError;
        EXPECT_GE(ReadPdf(text + ".pdf").nPages, 2) << line;
        std::filesystem::remove(text + ".pdf");
        ++nRun;
    }
    EXPECT_GE(nRun, 3) << help;
}

// A display name no X server answers on.
std::string DeadDisplay()
{
    for (int n = 4000;; ++n)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
            !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return "DISPLAY=:" + std::to_string(n);
}

// Without a display that opens, a window nobody could see is never made:
// the preview and /px end at once and say how to print; batch runs and
// messages are as ever, on standard error.
TEST_F(ProgramTest, WithoutADisplayWindowsEndAtOnceAndBatchRunsAsEver)
{
    const std::string noWindow =
        "Lumo: anteprima impossibile senza display (DISPLAY o WAYLAND_DISPLAY): /p stampa senza finestra\n";
    struct Case {
        std::vector<std::string> args;
        int nStatus;
        std::string strMessage;
        bool bPdf;
    };
    const Case cases[] = {
        {{"bolla.txt"}, 1, noWindow, false},
        {{"/px", "bolla.txt", "Lumo PDF", "1", "L"}, 1, noWindow, false},
        {{"manca.txt"}, 1, "Lumo: apertura file fallita", false},
        {{"/p", "bolla.txt"}, 0, "", true},
    };
    // "NAME" alone takes the variable away: Qt chooses the platform itself.
    const std::vector<std::vector<std::string>> environments = {
        {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
        {DeadDisplay(), "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
    };
    for (const std::vector<std::string>& env : environments) {
        for (const Case& c : cases) {
            std::vector<std::string> argv{LUMO_PROGRAM};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            const ProgramResult result = RunProgram(argv, dir.Path(), env, 30);
            EXPECT_EQ(result.nSignal, 0) << env[0] << " " << c.args[0] << result.strError;
            EXPECT_EQ(result.nStatus, c.nStatus) << env[0] << " " << c.args[0] << result.strError;
            if (!c.strMessage.empty()) {
                EXPECT_NE(result.strError.find(c.strMessage), std::string::npos) << result.strError;
            }
            EXPECT_EQ(std::filesystem::exists(text + ".pdf"), c.bPdf) << env[0] << " " << c.args[0];
            std::filesystem::remove(text + ".pdf");
        }
    }
}

TEST_F(ProgramTest, PrintToThePdfPrinterByName)
{
    const ProgramResult result = Run({"/pt", "bolla.txt", "lumo pdf", "driver", "port"});
    EXPECT_EQ(result.nStatus, 0) << result.strError;
    EXPECT_EQ(ReadPdf(text + ".pdf").nPages, 3);
}

TEST_F(ProgramTest, FailuresAreReportedAndEndNonZeroWithoutAPdf)
{
    dir.Write("vuoto.txt", "");
    mkfifo((dir.Path() + "/tubo.txt").c_str(), 0600);
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {{}, {"Lumo: apertura file fallita"}},
        {{"/p"}, {"Lumo: apertura file fallita"}},
        {{"/p", "manca.txt"}, {"Lumo: apertura file fallita"}},
        {{"/p", "vuoto.txt"}, {"Lumo: file vuoto"}},
        {{"/p", "tubo.txt"}, {"Lumo: apertura file fallita"}},
        {{"/p", "bolla.txt", "1", "P", "couriernew", "n", "n", "0"}, {"Lumo: dimensione Font = 0"}},
        // The framework prints; the view's words take "-p" as the text.
        {{"-p", "bolla.txt"}, {"Lumo: apertura file fallita: -p"}},
        // The usage text's order takes the printer for the file.
        {{"/px", "Laser Jet III", "bolla.txt"}, {"Lumo: apertura file fallita"}},
        {{"/pt", "bolla.txt", "nessuna", "driver", "port"},
         {"Lumo: Stampante errata: nessuna", "Could not start print job."}},
    };
    for (const Case& c : cases) {
        const ProgramResult result = Run(c.args, 20);
        EXPECT_EQ(result.nStatus, 1) << result.strError;
        for (const std::string& message : c.messages)
            EXPECT_NE(result.strError.find(message), std::string::npos) << result.strError;
        EXPECT_FALSE(std::filesystem::exists(text + ".pdf"));
    }
}

TEST_F(ProgramTest, PdfThatCannotBeWrittenIsReportedAndNothingIsLeft)
{
    // A folder where the PDF should go: the finished file cannot replace it.
    std::filesystem::create_directory(text + ".pdf");
    const ProgramResult result = Run({"/p", "bolla.txt"});
    EXPECT_EQ(result.nStatus, 1);
    EXPECT_NE(result.strError.find("PDF"), std::string::npos) << result.strError;
    EXPECT_EQ(Files(), (std::vector<std::string>{"bolla.txt", "bolla.txt.pdf"}));
    EXPECT_TRUE(std::filesystem::is_directory(text + ".pdf"));
}

TEST_F(ProgramTest, TextPathWithBlanksPrints)
{
    const std::string spaced = dir.Write("il mio rapporto.txt", REPORT);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/p", "il mio rapporto.txt"},
          std::vector<std::string>{"/p", spaced, "1", "L", "couriernew", "n", "n", "10"}}) {
        const ProgramResult result = Run(args);
        EXPECT_EQ(result.nStatus, 0) << result.strError;
        EXPECT_EQ(ReadPdf(spaced + ".pdf").nPages, 3);
        std::filesystem::remove(spaced + ".pdf");
    }
}

// A form whose path holds blanks, given as one argument, is drawn under
// every page: the argument stays one word.
TEST_F(ProgramTest, BitmapPathWithBlanksPrints)
{
    std::filesystem::create_directories(dir.Path() + "/i miei moduli");
    const std::string form = dir.Path() + "/i miei moduli/modulo bolla.bmp";
    std::filesystem::copy_file(std::string(LUMO_SOURCE_DIR) + "/examples/form.bmp", form);
    for (const std::string& path : {std::string("i miei moduli/modulo bolla.bmp"), form}) {
        SCOPED_TRACE(path);
        const ProgramResult result = Run({"/p", "bolla.txt", "1", "P", "couriernew", "n", "n", "10", path});
        EXPECT_EQ(result.nStatus, 0) << result.strError;
        EXPECT_EQ(ReadPdf(text + ".pdf").nPages, 3);
        EXPECT_EQ(CommandOutput("pdfimages -list " + Quoted(text + ".pdf") + " | grep -c image"), "3\n");
        std::filesystem::remove(text + ".pdf");
    }
}

TEST_F(ProgramTest, CommandLineOfAnyLengthPrints)
{
    // Far beyond the 300 characters a working copy once held.
    const std::string folder = std::string(200, 'a') + "/" + std::string(200, 'b');
    std::filesystem::create_directories(dir.Path() + "/" + folder);
    const std::string path = dir.Write(folder + "/bolla.txt", REPORT);
    const ProgramResult result = Run({"/pt", path, "Lumo PDF", "1", "L", "couriernew", "n", "n", "10"});
    EXPECT_EQ(result.nStatus, 0) << result.strError;
    const PdfFacts pdf = ReadPdf(path + ".pdf");
    EXPECT_EQ(pdf.nPages, 3);
    EXPECT_EQ(pdf.strSize, "841.89 x 595.276");
}

TEST_F(ProgramTest, BatchRunFromATerminalShowsItsProgress)
{
    // script gives the program a terminal for its standard error.
    const std::string out = CommandOutput("cd " + Quoted(dir.Path()) + " && script -qec " +
                                   Quoted(std::string(LUMO_PROGRAM) + " /p bolla.txt") + " /dev/null");
    EXPECT_NE(out.find("Lumo: printing page 3"), std::string::npos) << out;
    EXPECT_EQ(ReadPdf(text + ".pdf").nPages, 3);
}

TEST_F(ProgramTest, UnregisterHasNothingToRemove)
{
    const ProgramResult result = Run({"/Unregister", "bolla.txt"});
    EXPECT_EQ(result.nStatus, 0) << result.strError;
    EXPECT_NE(result.strError.find("registry"), std::string::npos) << result.strError;
}

// Pages are compressed on a second processor while the next is drawn: the
// PDF is the same, byte for byte, as on one processor. A long report with a
// form, bold, underlines, NULs and UTF-8 box drawing.
TEST_F(ProgramTest, OneProcessorOrTwoPrintTheSamePdf)
{
    if (CommandOutput("nproc") == "1\n")
        GTEST_SKIP() << "one processor: nothing to compare";
    std::filesystem::copy_file(std::string(LUMO_SOURCE_DIR) + "/examples/form.bmp", dir.Path() + "/form.bmp");
    std::string report;
    for (int page = 1; page <= 300; ++page) {
        for (int line = 0; line <= page % 66; ++line)
            report += "RIGA " + std::to_string(page * 100 + line) + std::string(static_cast<size_t>(line), ' ') +
                      "TOTALE\rTOTALE\r______ \u2502 \u2554\u2550\u2557 " + std::string(1, '\0') + " fine\r\n";
        report += "\f";
    }
    dir.Write("lunga.txt", report);
    const std::vector<std::string> job{LUMO_PROGRAM, "/p", "lunga.txt", "1", "P", "couriernew", "b", "n", "10", "form.bmp"};
    std::string pdfs[2]; // on one processor, then on all
    for (std::string& pdf : pdfs) {
        std::vector<std::string> argv = job;
        if (&pdf == &pdfs[0])
            argv.insert(argv.begin(), {"/usr/bin/taskset", "-c", "0"});
        const ProgramResult result = RunProgram(argv, dir.Path());
        ASSERT_EQ(result.nStatus, 0) << result.strError;
        std::ifstream in(dir.Path() + "/lunga.txt.pdf", std::ios::binary);
        pdf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The one thing that may differ: the second the file was made.
        const size_t date = pdf.find("/CreationDate (D:");
        ASSERT_NE(date, std::string::npos);
        pdf.replace(date + 17, 14, 14, '0');
    }
    EXPECT_GT(pdfs[0].size(), 10000u);
    EXPECT_TRUE(pdfs[0] == pdfs[1]);
    EXPECT_EQ(ReadPdf(dir.Path() + "/lunga.txt.pdf").nPages, 300);
}

} // namespace
