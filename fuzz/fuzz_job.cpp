// A whole batch job into "Lumo PDF", its PDF checked by qpdf: the program's
// own, or the print server's filter's.
//
// Input: parts split at the first three "|LUMO|" markers:
//   text |LUMO| option words |LUMO| bitmap [|LUMO| job copies]
// - text: the report, written to text.txt;
// - option words: the words after "lumo /p text.txt", cut at blanks, tabs
//   and line ends into the program's arguments as a shell would (NUL bytes
//   dropped); when they begin with "$" the rest is the option file
//   text.txt$ instead and the command line ends after the file name;
// - bitmap: written to form.bmp, which the words may name (relative paths
//   are taken from the target's work folder);
// - job copies: when this part is there at all, the job is the filter's,
//   "lumotopdf 1 fuzz title COPIES lumo-options=WORDS text.txt", the words
//   the job option's value (the "$" of an option file is a word like any
//   other), the form found in the work folder as a forms folder.
// A missing part is empty.
//
// The program runs in this process as from a script: "lumo /p text.txt
// words...", or as the print server runs its filter. Then: a print run that
// succeeded left text.txt.pdf (the filter: a PDF on its output; one whose
// words hold a framework switch that replaces the print command, /dde for
// one, may succeed without printing); a run refused before its job (bad
// options: the run asked to quit with a failure) left none; and any PDF left
// must pass "qpdf --check" (structure, every stream decoded, every page's
// content parsed) without an error or a warning, hold as many pages as the
// page reader finds in the text times the copies made inside the PDF (the
// copies word's, 1 for a count below 1; the filter makes none of the job's
// own copies when it asks for more than one), each turned as the option
// words say. The print server's limit on copies is MAX_COPIES (its
// cupsd.conf says so): a job asking for more must be refused, and a run
// stays short.
// The printers are those of Lumo alone: no print server is asked.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "QpdfCheck.h"
#include "app/FilterJob.h"
#include "platform/drawing/CDC.h"
#include "platform/system/CFile.h"
#include "platform/framework/CWinApp.h"
#include "platform/spool/PaperSizes.h"
#include "platform/spool/PdfPrinterStore.h"
#include "platform/spool/PrinterNames.h"
#include "platform/windows/QtApplication.h"
#include "platform/system/QuitRequest.h"
#include "platform/spool/Spooler.h"
#include "view/CartaView.h"

namespace {

const std::string MARKER = "|LUMO|";
constexpr long long MAX_COPIES = 3;

// The count a copies word asks for, as the rule reads it (a sign, then the
// digits up to the first other character), saturated far past the limit.
long long CountOf(const std::string& strWord)
{
    size_t i = strWord.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos)
        return 0;
    const bool bNegative = strWord[i] == '-';
    if (strWord[i] == '-' || strWord[i] == '+')
        ++i;
    long long nValue = 0;
    for (; i < strWord.size() && strWord[i] >= '0' && strWord[i] <= '9'; ++i)
        nValue = std::min(nValue * 10 + (strWord[i] - '0'), 1000LL * MAX_COPIES);
    return bNegative ? -nValue : nValue;
}

// The job's copies as the filter reads its argument: a whole positive number, else none.
long long JobCopiesOf(const std::string& strArg)
{
    if (strArg.empty() || strArg.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return CountOf(strArg);
}

// The option file's text as the view keeps it: bytes from blank to "z",
// up to a SUB, at most 512 of them.
std::string OptionText(const std::string& strFile)
{
    std::string text;
    for (const char c : strFile.substr(0, 2049)) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 26)
            break;
        if (b >= 32 && b <= 122 && text.size() < 512)
            text += c;
    }
    return text;
}

// The words of a text cut at any of pszBlanks (NUL bytes dropped).
std::vector<std::string> WordsOf(const std::string& strText, const char* pszBlanks)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : strText) {
        if (c != '\0' && std::strchr(pszBlanks, c)) {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else if (c != '\0') {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// As a shell cuts a command line into arguments.
std::vector<std::string> ShellWords(const std::string& strWords)
{
    return WordsOf(strWords, " \t\n\r");
}

// The filter's words: its job option cut at blanks, tabs and commas.
std::vector<std::string> FilterWords(const std::string& strValue)
{
    return WordsOf(strValue, " \t,");
}

// The value of a job option as CUPS's rules read it back: in double quotes,
// every character that could end it after a backslash.
std::string QuotedOptionValue(const std::string& strValue)
{
    std::string quoted = "\"";
    for (const char c : strValue) {
        if (c == '\0')
            continue;
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Whether a word is one of the framework's switches that replace the print
// command (the last such switch decides how the run goes, as on Windows):
// such a run prints nothing and may well succeed.
bool ReplacesPrintCommand(const std::string& strWord)
{
    if (strWord.size() < 2 || (strWord[0] != '-' && strWord[0] != '/'))
        return false;
    const std::string flag = strWord.substr(1);
    return flag == "dde" || flag == "pt" || strcasecmp(flag.c_str(), "Unregister") == 0 ||
           strcasecmp(flag.c_str(), "Unregserver") == 0;
}

bool Exists(const std::string& strPath)
{
    struct stat st {};
    return ::stat(strPath.c_str(), &st) == 0 && st.st_size > 0;
}

// The pages a job of this text prints: every page the reader gives forward,
// read as the job reads it: in its encoding, with as many lines a page as
// "Lumo PDF"'s A4 sheet, turned as the job's settings say, holds at the
// job's line height.
size_t CountPages(const std::string& strText, CCartaView& view)
{
    FUZZ_CHECK(view.m_fileText.Open(strText.c_str(), CFile::modeRead));
    FUZZ_CHECK(view.TrimTextTail());
    view.ScanTextEncoding();
    const DEVMODEA dm = AfxPdfPrinterDevMode(view.m_nOrientation == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT, 1,
                                             *AfxPaperFromNumber(DMPAPER_A4));
    CDC dc;
    FUZZ_CHECK(dc.CreateDC(nullptr, LUMO_PDF_PRINTER, nullptr, &dm));
    view.SetPaperFit(view.FitPageLines(&dc, view.ComputeCharGrid(&dc)), 0);
    view.m_nPagePos = 0;
    view.m_nPage = 0;
    view.m_fileText.Seek(0, CFile::begin);
    size_t nPages = 0;
    for (;;) {
        const UINT nBefore = view.m_nPage;
        const BOOL bMore = view.ReadPage(TRUE);
        if (view.m_nPage == nBefore)
            break;
        ++nPages;
        if (!bMore)
            break;
    }
    return nPages;
}

// The PDF passes qpdf's check, has a page for every page of the text and
// copy made inside it, and every page is turned the way the option words
// said. bJobCopiesAfter: the filter's job asked for copies of its own, made
// after it: the PDF holds one.
void CheckPdf(const std::string& strPath, const std::string& strText, bool bJobCopiesAfter)
{
    std::vector<PDFPAGESIZE> pages;
    std::string strProblem;
    if (!QpdfCheck(strPath, pages, strProblem)) {
        std::fprintf(stderr, "%s\n", strProblem.c_str());
        FUZZ_CHECK(!"the PDF passes qpdf --check");
    }
    // The job's copies and orientation as the view reads them from the same words.
    CCartaView view;
    view.ReadJobOptions();
    AfxClearQuit();
    FUZZ_CHECK(view.m_nCopies >= 1 && view.m_nCopies <= MAX_COPIES);
    const size_t nCopies = bJobCopiesAfter ? 1 : static_cast<size_t>(view.m_nCopies);
    FUZZ_CHECK(pages.size() == CountPages(strText, view) * nCopies);
    for (const PDFPAGESIZE& page : pages)
        FUZZ_CHECK(view.m_nOrientation == 2 ? page.cx > page.cy : page.cx < page.cy);
}

// The program's own run: "lumo /p text.txt words...". Its exit status, and
// whether it asked to quit with a failure before its job.
struct RUN {
    int nStatus;
    bool bRefused;
};

RUN RunProgram(const std::vector<std::string>& words)
{
    std::vector<std::string> args{"lumo", "/p", "text.txt"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int nStatus = AfxWinMain(static_cast<int>(args.size()), argv.data());
    int nQuitCode = 0;
    const bool bRefused = AfxQuitPending(&nQuitCode) && nQuitCode != 0;
    AfxClearQuit();
    return {nStatus, bRefused};
}

// The filter's run, its PDF into strPdf; standard output and standard error
// are the process's own again afterwards (the filter takes them over).
int RunFilter(const std::string& strJobCopies, const std::string& strWords, const std::string& strPdf)
{
    const int fdOut = ::dup(1), fdErr = ::dup(2);
    const int fdPdf = ::open(strPdf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int fdNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    FUZZ_CHECK(fdOut >= 0 && fdErr >= 0 && fdPdf >= 0 && fdNull >= 0);
    FUZZ_CHECK(::dup2(fdPdf, 1) == 1 && ::dup2(fdNull, 2) == 2);
    std::vector<std::string> args{"lumotopdf", "1", "fuzz", "title", strJobCopies,
                                  "lumo-options=" + QuotedOptionValue(strWords), "text.txt"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int nStatus = FilterJobMain(static_cast<int>(args.size()), argv.data());
    FUZZ_CHECK(::dup2(fdOut, 1) == 1 && ::dup2(fdErr, 2) == 2);
    for (const int fd : {fdOut, fdErr, fdPdf, fdNull})
        ::close(fd);
    AfxClearQuit();
    return nStatus;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateEnvironment();
    AfxEnsureQtApplication();
    AfxSetPrinterStore(std::make_unique<CPdfPrinterStore>());
    // The print server's limit on copies, as its configuration sets it.
    std::filesystem::create_directories(fuzz::WorkDir() + "/cups");
    fuzz::WriteFile("cups/cupsd.conf", "MaxCopies " + std::to_string(MAX_COPIES) + "\n");
    // The filter's forms folder: the work folder, where form.bmp is written.
    ::setenv("LUMO_FORMS_DIR", fuzz::WorkDir().c_str(), 1);
    ::unsetenv("PPD");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::InWorkDir inWorkDir;
    fuzz::Reader in(data, size);
    const std::string strText = in.Until(MARKER);
    std::string strWords = in.Until(MARKER);
    const std::string strBitmap = in.Until(MARKER);
    const bool bFilter = in.Found();
    const std::string strJobCopies = in.Rest();

    static const std::string strPdf = fuzz::WorkDir() + "/text.txt.pdf";
    ::unlink(strPdf.c_str());
    fuzz::WriteFile("text.txt", strText);
    fuzz::WriteFile("form.bmp", strBitmap);
    ::unlink((fuzz::WorkDir() + "/text.txt$").c_str());

    if (bFilter) {
        const std::vector<std::string> words = FilterWords(strWords);
        const long long nJobCopies = JobCopiesOf(strJobCopies);
        const long long nAsked = nJobCopies > 1 ? nJobCopies : words.empty() ? 1 : CountOf(words[0]);
        const int nStatus = RunFilter(strJobCopies, strWords, strPdf);
        FUZZ_CHECK(nStatus == 0 || nStatus == 1);
        // Copies past the server's limit never make a page.
        if (nAsked > MAX_COPIES)
            FUZZ_CHECK(nStatus == 1 && !Exists(strPdf));
        if (nStatus == 0)
            CheckPdf(strPdf, fuzz::WorkDir() + "/text.txt", nJobCopies > 1);
        return 0;
    }

    std::vector<std::string> words = ShellWords(strWords);
    long long nAsked = words.empty() ? 1 : CountOf(words[0]);
    if (!strWords.empty() && strWords[0] == '$') {
        fuzz::WriteFile("text.txt$", strWords.substr(1));
        const std::vector<std::string> fileWords = ShellWords(OptionText(strWords.substr(1)));
        nAsked = fileWords.empty() ? 1 : CountOf(fileWords[0]);
        words.clear();
    }
    bool bPrintCommand = true;
    for (const std::string& word : words)
        if (ReplacesPrintCommand(word))
            bPrintCommand = false;
    const RUN run = RunProgram(words);

    const bool bPdf = Exists(strPdf);
    FUZZ_CHECK(run.nStatus == 0 || run.nStatus == 1);
    if (run.nStatus == 0 && bPrintCommand)
        FUZZ_CHECK(bPdf);
    if (run.bRefused)
        FUZZ_CHECK(!bPdf && run.nStatus != 0);
    if (nAsked > MAX_COPIES && bPrintCommand)
        FUZZ_CHECK(!bPdf);
    if (bPdf)
        CheckPdf(strPdf, fuzz::WorkDir() + "/text.txt", false);
    // Nothing but the PDF is left beside the text: no temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::WorkDir())) {
        const std::string name = entry.path().filename().string();
        FUZZ_CHECK(name == "text.txt" || name == "text.txt$" || name == "form.bmp" || name == "text.txt.pdf" ||
                   name == "home" || name == "cups");
    }
    return 0;
}
