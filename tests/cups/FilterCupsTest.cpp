// Form queues on the private CUPS server: a queue made with Lumo's PPD, as
// the README makes it, runs every job through the filter lumotopdf, and the
// queue's device file receives the PDF. Jobs are sent with the real lp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CupsServerTest.h"
#include "PdfReadBack.h"
#include "dib/BmpWriter.h"

namespace {

// A job a filter failed is stopped by the server, with the filter's ERROR:
// line as its message; the queue goes on with the next job.
constexpr int IPP_JOB_STOPPED = 6;
constexpr int IPP_JOB_COMPLETED = 9;
const std::string FORMS = std::string(LUMO_CUPSD_DIR) + "/forms";

struct Printed {
    int nJob = 0;
    int nState = 0;
    std::string strPdf; // the device file, as the queue wrote it
};

class FilterCupsTest : public CupsServerTest {
protected:
    void SetUp() override
    {
        CupsServerTest::SetUp();
        std::filesystem::copy_file(std::string(LUMO_EXAMPLES) + "/form.bmp", FORMS + "/bolla.bmp",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    void TearDown() override
    {
        for (const std::string& queue : m_queues)
            RunTool({"lpadmin", "-x", queue});
        std::filesystem::remove(FORMS + "/bolla.bmp");
        CupsServerTest::TearDown();
    }

    // A form queue as the README makes it, printing into a file of the server's folder.
    void MakeFormQueue(const std::string& strQueue, const std::string& strDefaultWords)
    {
        const ToolResult made = RunTool({"lpadmin", "-p", strQueue, "-E", "-v", "file://" + Device(strQueue), "-P",
                                         LUMO_PPD, "-o",
                                         "lumo-options-default=\"" + strDefaultWords + "\""});
        ASSERT_EQ(made.nStatus, 0) << made.strOutput;
        m_queues.push_back(strQueue);
    }

    static std::string Device(const std::string& strQueue) { return std::string(LUMO_CUPSD_DIR) + "/" + strQueue + ".prn"; }

    // lp -d QUEUE [options] FILE, then waits for the job to end.
    Printed Print(const std::string& strQueue, const std::string& strFile, const std::vector<std::string>& options = {})
    {
        std::filesystem::remove(Device(strQueue));
        std::vector<std::string> args = {"lp", "-d", strQueue};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(strFile);
        const ToolResult sent = RunTool(args);
        EXPECT_EQ(sent.nStatus, 0) << sent.strOutput;
        Printed printed;
        printed.nJob = LastJob(strQueue.c_str());
        // Pending, held or processing until it has ended one way or another.
        for (int i = 0; i < 300; ++i) {
            printed.nState = JobState(strQueue.c_str(), printed.nJob);
            if (printed.nState >= IPP_JOB_STOPPED)
                break;
            usleep(100000);
        }
        printed.strPdf = Device(strQueue);
        return printed;
    }

    // The lines the server logged for a job.
    static std::string JobLog(int nJob)
    {
        std::ifstream log(std::string(LUMO_CUPSD_DIR) + "/log/error_log");
        const std::string tag = "[Job " + std::to_string(nJob) + "] ";
        std::string line, lines;
        while (std::getline(log, line))
            if (line.find(tag) != std::string::npos)
                lines += line + "\n";
        return lines;
    }

    // Whether the server logged this text for the job as an error: a filter's
    // "ERROR: text" becomes "E [date] [Job N] text".
    static bool LoggedError(int nJob, const std::string& strText)
    {
        std::istringstream lines(JobLog(nJob));
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("E ", 0) == 0 && line.find("] " + strText) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> m_queues;
};

// The pages the server's page log counts for a job ("QUEUE USER JOB [DATE]
// total N ..."); -1 when it has no such line.
int PageLogTotal(const std::string& strQueue, int nJob)
{
    std::ifstream log(std::string(LUMO_CUPSD_DIR) + "/log/page_log");
    std::string line;
    while (std::getline(log, line)) {
        std::istringstream fields(line);
        std::string queue, user, date, zone, total;
        int job = 0, pages = -1;
        if (fields >> queue >> user >> job >> date >> zone >> total >> pages && queue == strQueue && job == nJob &&
            total == "total")
            return pages;
    }
    return -1;
}

int Pages(const std::string& strPdf)
{
    const std::string pages = ReportField(RunTool({"pdfinfo", strPdf}).strOutput, "Pages");
    return pages.empty() ? -1 : std::stoi(pages);
}

std::string PageSize(const std::string& strPdf)
{
    return ReportField(RunTool({"pdfinfo", strPdf}).strOutput, "Page size");
}

// The pages on which an image is drawn, one entry per drawing.
std::vector<int> ImagePages(const std::string& strPdf)
{
    std::istringstream rows(RunTool({"pdfimages", "-list", strPdf}).strOutput);
    std::vector<int> pages;
    std::string line;
    while (std::getline(rows, line)) {
        std::istringstream fields(line);
        int page = 0, num = 0;
        std::string type;
        if (fields >> page >> num >> type && type == "image")
            pages.push_back(page);
    }
    return pages;
}

TEST_F(FilterCupsTest, ExampleReportPrintsWithItsFormBoldUnderlineAndGrid)
{
    MakeFormQueue("bolle", "1 P couriernew n n 1006 bolla.bmp 0 0 2100 2970");
    const Printed printed = Print("bolle", std::string(LUMO_EXAMPLES) + "/bolla.txt");
    ASSERT_EQ(printed.nState, IPP_JOB_COMPLETED) << JobLog(printed.nJob);
    const std::string& pdf = printed.strPdf;
    EXPECT_EQ(RunTool({"qpdf", "--check", pdf}).nStatus, 0);
    EXPECT_EQ(Pages(pdf), 2);
    EXPECT_NE(PageSize(pdf).find("(A4)"), std::string::npos) << PageSize(pdf);
    EXPECT_EQ(ImagePages(pdf), (std::vector<int>{1, 2})); // the form under each page
    // Bold runs in a bold face, underlines as strokes.
    EXPECT_NE(RunTool({"pdffonts", pdf}).strOutput.find("Bold"), std::string::npos);
    const std::string plain = dir.Path() + "/plain.pdf";
    ASSERT_EQ(RunTool({"qpdf", "--qdf", "--object-streams=disable", pdf, plain}).nStatus, 0);
    std::ifstream in(plain, std::ios::binary);
    const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(body.find(" re f"), std::string::npos);
    // The grid: 10 characters an inch (7.2 points a column), 6 lines an inch.
    const std::vector<PdfWord> words = PdfWords(pdf, "-f 1 -l 1");
    const PdfWord* pCod = nullptr;
    const PdfWord* pQta = nullptr;
    for (const PdfWord& word : words) {
        if (word.text == "Cod.")
            pCod = &word;
        if (word.text == "Q.ta")
            pQta = &word;
    }
    ASSERT_TRUE(pCod && pQta);
    EXPECT_NEAR(pQta->xMin - pCod->xMin, 41 * 7.2, 0.05);
    EXPECT_NEAR(pQta->yMin, pCod->yMin, 0.01);
    // The server counted the job's pages once, from the PAGE: lines of
    // pdftopdf, which takes the filter's PDF on to the printer.
    EXPECT_EQ(PageLogTotal("bolle", printed.nJob), 2);
}

TEST_F(FilterCupsTest, CobolReportWithLineFeedsAndGluedFormFeeds)
{
    MakeFormQueue("cobol", "1 P couriernew n n 1006");
    std::string report;
    for (int page = 1; page <= 3; ++page) {
        report += "ESTRATTO CONTO PAGINA " + std::to_string(page) + "\n";
        for (int line = 1; line <= 20; ++line)
            report += "RIGA " + std::to_string(line) + (line == 20 && page < 3 ? "\f" : "\n");
    }
    // As the system wrote it, and with a record of NULs (COBOL's low-values)
    // in a file without the .txt name, which CUPS does not take for text
    // unless the job says so.
    for (const std::string& start : {std::string(), std::string("\0\0\0\0\n", 5)}) {
        const std::string text = dir.Write(start.empty() ? "cobol.txt" : "COBOL.LST", start + report);
        const Printed printed =
            Print("cobol", text, start.empty() ? std::vector<std::string>{} : std::vector<std::string>{"-o", "document-format=text/plain"});
        ASSERT_EQ(printed.nState, IPP_JOB_COMPLETED) << JobLog(printed.nJob);
        EXPECT_NE(JobLog(printed.nJob).find("File of type text/plain"), std::string::npos) << JobLog(printed.nJob);
        EXPECT_EQ(Pages(printed.strPdf), 3);
        EXPECT_TRUE(ImagePages(printed.strPdf).empty());
        const std::string last = RunTool({"pdftotext", "-f", "3", "-l", "3", printed.strPdf, "-"}).strOutput;
        EXPECT_NE(last.find("ESTRATTO CONTO PAGINA 3"), std::string::npos) << last;
        EXPECT_EQ(last.find("RIGA 21"), std::string::npos) << last;
    }
}

// The queue's default words, a job's own, and CUPS's standard options. The
// queue's device is a file: what the printer would be sent, after CUPS's
// pdftopdf, which turns a landscape page onto the paper as IPP's landscape
// (the text then runs up the page) and leaves the job's copies to the
// printer (a file makes none: the page log counts them).
TEST_F(FilterCupsTest, QueueDefaultsJobOverridesAndStandardOptions)
{
    MakeFormQueue("moduli", "1 L couriernew b n 1006 bolla.bmp 0 0 2100 2970");
    const std::string text = std::string(LUMO_EXAMPLES) + "/bolla.txt";
    struct Case {
        std::vector<std::string> options;
        int nPages;  // in the document sent
        int nSheets; // as the server counts them
        bool bLandscape;
        const char* pszPaper;
        size_t nImages;
    };
    const Case cases[] = {
        {{}, 2, 2, true, "A4", 2},                                                // the queue's default
        {{"-o", "lumo-options=\"1 P couriernew n n 1006\""}, 2, 2, false, "A4", 0}, // the job's words, no form
        {{"-o", "lumo-options=1,P,couriernew,n,n,1006"}, 2, 2, false, "A4", 0},      // the same without quotes
        {{"-n", "2"}, 2, 4, true, "A4", 2},                                       // copies, the printer's to make
        {{"-o", "lumo-options=\"3 P\""}, 6, 6, false, "A4", 0},                  // the copies word, in the PDF
        {{"-o", "lumo-options=\"1 P\"", "-o", "landscape"}, 2, 2, true, "A4", 0},
        {{"-o", "lumo-options=\"1 L\"", "-o", "orientation-requested=3"}, 2, 2, false, "A4", 0},
        {{"-o", "lumo-options=\"1 P\"", "-o", "media=Letter"}, 2, 2, false, "letter", 0},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& option : c.options)
            name += option + " ";
        const Printed printed = Print("moduli", text, c.options);
        ASSERT_EQ(printed.nState, IPP_JOB_COMPLETED) << name << JobLog(printed.nJob);
        EXPECT_EQ(Pages(printed.strPdf), c.nPages) << name;
        EXPECT_NE(PageSize(printed.strPdf).find(std::string("(") + c.pszPaper + ")"), std::string::npos)
            << name << PageSize(printed.strPdf);
        EXPECT_EQ(ImagePages(printed.strPdf).size(), c.nImages) << name;
        EXPECT_EQ(PageLogTotal("moduli", printed.nJob), c.nSheets) << name;
        // Landscape on the sheet: the report's first word runs up the page.
        const std::vector<PdfWord> words = PdfWords(printed.strPdf, "-f 1 -l 1");
        ASSERT_FALSE(words.empty()) << name;
        EXPECT_EQ(words[0].yMax - words[0].yMin > words[0].xMax - words[0].xMin, c.bLandscape)
            << name << words[0].text;
    }
}

// A form name that would reach outside the forms folder fails the job, with
// the filter's ERROR: line in the server's log; the queue goes on.
TEST_F(FilterCupsTest, FormsOutsideTheFolderFailTheJob)
{
    MakeFormQueue("rischio", "1 P couriernew n n 1006");
    // The stopped jobs are cancelled as they come, so that the next one runs.
    const std::string outside = std::string(LUMO_CUPSD_DIR) + "/outside.bmp";
    std::filesystem::copy_file(std::string(LUMO_EXAMPLES) + "/form.bmp", outside,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(FORMS + "/fuori.bmp");
    std::filesystem::create_symlink(outside, FORMS + "/fuori.bmp");
    struct Case {
        std::string strForm;
        std::string strError;
    };
    const Case cases[] = {
        {"../outside.bmp", "Form name not allowed"},
        {outside, "Form name not allowed"},
        {"fuori.bmp", "Form outside the forms folder"},
        {"manca.bmp", "Form not found in the forms folders"},
    };
    const std::string text = std::string(LUMO_EXAMPLES) + "/bolla.txt";
    for (const Case& c : cases) {
        const Printed printed =
            Print("rischio", text, {"-o", "lumo-options=\"1 P couriernew n n 1006 " + c.strForm + " 0 0 2100 2970\""});
        EXPECT_EQ(printed.nState, IPP_JOB_STOPPED) << c.strForm;
        const std::string log = JobLog(printed.nJob);
        // The filter's ERROR: line, logged by the server at its error level.
        EXPECT_TRUE(LoggedError(printed.nJob, c.strError)) << c.strForm << "\n" << log;
        EXPECT_FALSE(std::filesystem::exists(printed.strPdf) && std::filesystem::file_size(printed.strPdf) > 0)
            << c.strForm;
        RunTool({"cancel", "rischio-" + std::to_string(printed.nJob)});
    }
    // A form inside the folder still prints on the same queue.
    const Printed good = Print("rischio", text, {"-o", "lumo-options=\"1 P couriernew n n 1006 bolla.bmp\""});
    EXPECT_EQ(good.nState, IPP_JOB_COMPLETED) << JobLog(good.nJob);
    std::filesystem::remove(FORMS + "/fuori.bmp");
    std::filesystem::remove(outside);
}

// A form the filter cannot use (too large to draw, without the colours its
// pixels need) stops the job before its first page, with the ERROR line in
// the server's log; restarted, it stops again: no page ever goes to the
// printer without its form.
TEST_F(FilterCupsTest, FormsThatCannotBeUsedNeverPrint)
{
    MakeFormQueue("moduli", "1 P couriernew n n 1006");
    bmp::Fields huge = bmp::Of(65536, 2049, 8, BI_RLE8, 2);
    huge.image = std::string("\0\1", 2);
    bmp::Fields noColours = bmp::Of(64, 16, 2);
    noColours.tableEntries = 0;
    struct Case {
        const char* pszForm;
        std::string bytes;
        std::string strError;
    };
    const Case cases[] = {
        {"enorme.bmp", bmp::Make(huge).bytes,
         "Lumo: bitmap troppo grande: " + FORMS + "/enorme.bmp: 65536 x 2049 pixel, oltre il limite di 128 MB di "
         "immagine decodificata"},
        {"colori.bmp", bmp::Make(noColours).bytes,
         "Lumo: Invalid bitmap file: " + FORMS + "/colori.bmp: tavolozza dei colori mancante o incompleta"},
    };
    const std::string text = std::string(LUMO_EXAMPLES) + "/bolla.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszForm);
        {
            std::ofstream form(FORMS + "/" + c.pszForm, std::ios::binary);
            form << c.bytes;
        }
        std::filesystem::permissions(FORMS + "/" + c.pszForm, std::filesystem::perms::owner_read |
                                                                  std::filesystem::perms::group_read |
                                                                  std::filesystem::perms::others_read);
        const Printed printed =
            Print("moduli", text, {"-o", "lumo-options=\"1 P couriernew n n 1006 " + std::string(c.pszForm) + "\""});
        EXPECT_EQ(printed.nState, IPP_JOB_STOPPED);
        EXPECT_TRUE(LoggedError(printed.nJob, c.strError)) << JobLog(printed.nJob);
        EXPECT_FALSE(std::filesystem::exists(printed.strPdf) && std::filesystem::file_size(printed.strPdf) > 0);
        EXPECT_LE(PageLogTotal("moduli", printed.nJob), 0); // no page counted

        // The administrator restarts it: it stops again, and prints nothing.
        const std::string job = "moduli-" + std::to_string(printed.nJob);
        const ToolResult restarted = RunTool({"lp", "-i", job, "-H", "restart"});
        ASSERT_EQ(restarted.nStatus, 0) << restarted.strOutput;
        // Stopped a second time: the server logs the filter's line again.
        auto errors = [&] {
            std::istringstream lines(JobLog(printed.nJob));
            int nLines = 0;
            for (std::string line; std::getline(lines, line);)
                nLines += line.rfind("E ", 0) == 0 && line.find("] " + c.strError) != std::string::npos ? 1 : 0;
            return nLines;
        };
        for (int i = 0; i < 300 && !(errors() >= 2 && JobState("moduli", printed.nJob) == IPP_JOB_STOPPED); ++i)
            usleep(100000);
        EXPECT_EQ(errors(), 2) << JobLog(printed.nJob);
        EXPECT_EQ(JobState("moduli", printed.nJob), IPP_JOB_STOPPED) << JobLog(printed.nJob);
        EXPECT_FALSE(std::filesystem::exists(printed.strPdf) && std::filesystem::file_size(printed.strPdf) > 0);
        RunTool({"cancel", job});
        std::filesystem::remove(FORMS + "/" + c.pszForm);
    }
}

// Copies past the server's MaxCopies (9999 here, its configuration sets
// none): lp's -n is refused by the server itself, the copies word fails the
// job in the filter with the limit in its message, before a page is made.
TEST_F(FilterCupsTest, CopiesPastTheServersLimitFailTheJob)
{
    MakeFormQueue("copie", "1 P couriernew n n 1006");
    const std::string text = std::string(LUMO_EXAMPLES) + "/bolla.txt";
    EXPECT_NE(RunTool({"lp", "-d", "copie", "-n", "10000", text}).nStatus, 0);
    const Printed refused = Print("copie", text, {"-o", "lumo-options=\"10000 P\""});
    EXPECT_EQ(refused.nState, IPP_JOB_STOPPED);
    // The server's log writes the word's quotes escaped.
    EXPECT_TRUE(LoggedError(refused.nJob, "Lumo: numero di copie oltre il limite del server (MaxCopies 9999), "
                                          "lavoro rifiutato: \\\"10000\\\""))
        << JobLog(refused.nJob);
    EXPECT_FALSE(std::filesystem::exists(refused.strPdf) && std::filesystem::file_size(refused.strPdf) > 0);
    RunTool({"cancel", "copie-" + std::to_string(refused.nJob)});
    const int nOneCopy = Pages(Print("copie", text).strPdf);
    const Printed two = Print("copie", text, {"-o", "lumo-options=\"2 P\""});
    EXPECT_EQ(two.nState, IPP_JOB_COMPLETED) << JobLog(two.nJob);
    EXPECT_GT(nOneCopy, 0);
    EXPECT_EQ(Pages(two.strPdf), 2 * nOneCopy);
}

// A job's words cannot speak to the server for the filter: words that carry
// "PPD:" and "STATE:" lines fail the job with one ERROR line, and the queue's
// PPD and state are as they were.
TEST_F(FilterCupsTest, WordsWithLineBreaksCannotCommandTheServer)
{
    MakeFormQueue("canale", "1 P couriernew n n 1006");
    const std::string ppd = std::string(LUMO_CUPSD_DIR) + "/server/ppd/canale.ppd";
    auto read = [](const std::string& strPath) {
        std::ifstream in(strPath, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string ppdBefore = read(ppd);
    ASSERT_NE(ppdBefore.find("*DefaultPageSize: A4"), std::string::npos);
    const std::string stateBefore = RunTool({"lpstat", "-l", "-p", "canale"}).strOutput;

    const Printed printed =
        Print("canale", std::string(LUMO_EXAMPLES) + "/bolla.txt",
              {"-o", "lumo-options='1 P couriernew n n 10 x.bmp\nPPD:DefaultPageSize=Letter\nSTATE:+paused 0 0 0 0'"});
    EXPECT_EQ(printed.nState, IPP_JOB_STOPPED);
    // The filter's one ERROR line; the server may have turned the line breaks
    // into blanks before the filter saw the words, which then name a form
    // that does not exist.
    const std::string log = JobLog(printed.nJob);
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("E ", 0) == 0 && line.find("] Job stopped due to filter errors") == std::string::npos)
            errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u) << log;
    EXPECT_TRUE(errors[0].find("] Lumo: parola di lumo-options con un carattere di controllo, lavoro rifiutato: "
                               "\"x.bmp\\nPPD:DefaultPageSize=Letter\\nSTATE:+paused\"") != std::string::npos ||
                errors[0].find("] Form not found in the forms folders (" + FORMS + "): x.bmp") != std::string::npos)
        << errors[0];
    EXPECT_FALSE(std::filesystem::exists(printed.strPdf) && std::filesystem::file_size(printed.strPdf) > 0);
    RunTool({"cancel", "canale-" + std::to_string(printed.nJob)});

    EXPECT_EQ(read(ppd), ppdBefore);
    const std::string stateAfter = RunTool({"lpstat", "-l", "-p", "canale"}).strOutput;
    EXPECT_EQ(stateAfter.find("paused"), std::string::npos) << stateAfter;
    EXPECT_EQ(stateBefore.find("paused"), std::string::npos) << stateBefore;
    // The queue goes on printing.
    const Printed next = Print("canale", std::string(LUMO_EXAMPLES) + "/bolla.txt");
    EXPECT_EQ(next.nState, IPP_JOB_COMPLETED) << JobLog(next.nJob);
}

} // namespace
