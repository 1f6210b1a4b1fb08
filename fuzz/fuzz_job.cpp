// A whole batch job into "Lumo PDF", its PDF checked by qpdf.
//
// Input: three parts split at the first two "|LUMO|" markers:
//   text |LUMO| option words |LUMO| bitmap
// - text: the report, written to text.txt;
// - option words: the words after "lumo /p text.txt", cut at blanks, tabs
//   and line ends into the program's arguments as a shell would (NUL bytes
//   dropped); when they begin with "$" the rest is the option file
//   text.txt$ instead and the command line ends after the file name;
// - bitmap: written to form.bmp, which the words may name (relative paths
//   are taken from the target's work folder).
// A missing part is empty.
//
// The program runs in this process as from a script: "lumo /p text.txt
// words...". Then: a print run that succeeded left text.txt.pdf (one whose
// words hold a framework switch that replaces the print command, /dde for
// one, may succeed without printing); a run refused
// before its job (bad options: the run asked to quit with a failure) left
// none; and any PDF left must pass "qpdf --check" (structure, every stream
// decoded, every page's content parsed) without an error or a warning, hold
// as many pages as the page reader finds in the text times the copies (made
// inside the PDF), each turned as the option words say. A copies word asking
// for more than MAX_COPIES is made to ask for MAX_COPIES: each copy is every
// page once more, and a run must stay short.
// The printers are those of Lumo alone: no print server is asked.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "QpdfCheck.h"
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
constexpr int MAX_COPIES = 3;

// A number as the option words are read: a sign, digits, 32-bit wrap-around.
int ReadNumber(const std::string& strWord)
{
    size_t i = 0;
    const bool bNegative = !strWord.empty() && strWord[0] == '-';
    if (!strWord.empty() && (strWord[0] == '-' || strWord[0] == '+'))
        ++i;
    uint32_t nValue = 0;
    for (; i < strWord.size() && strWord[i] >= '0' && strWord[i] <= '9'; ++i)
        nValue = nValue * 10u + static_cast<uint32_t>(strWord[i] - '0');
    return static_cast<int>(bNegative ? 0u - nValue : nValue);
}

// The copies a job makes of the view's copies (0 reads as 1): the device
// mode's 16 bits, and at least one.
int JobCopies(int nCopies)
{
    const auto nDevMode = static_cast<int16_t>(static_cast<uint16_t>(nCopies == 0 ? 1 : nCopies));
    return nDevMode >= 1 ? nDevMode : 1;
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

// The option file with its copies word bounded, or as it is.
std::string BoundCopiesInOptionFile(const std::string& strFile)
{
    std::string text = OptionText(strFile);
    const size_t nStart = text.find_first_not_of(' ');
    if (nStart == std::string::npos)
        return strFile;
    const size_t nEnd = std::min(text.find(' ', nStart), text.size());
    if (JobCopies(ReadNumber(text.substr(nStart, nEnd - nStart))) <= MAX_COPIES)
        return strFile;
    return text.replace(nStart, nEnd - nStart, std::to_string(MAX_COPIES));
}

std::vector<std::string> ShellWords(const std::string& strWords)
{
    std::vector<std::string> words;
    std::string word;
    for (const char c : strWords) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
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
    return ::stat(strPath.c_str(), &st) == 0;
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

// The PDF passes qpdf's check, has a page for every page of the text, and
// every page is turned the way the option words said.
void CheckPdf(const std::string& strPath, const std::string& strText)
{
    std::vector<PDFPAGESIZE> pages;
    std::string strProblem;
    if (!QpdfCheck(strPath, pages, strProblem)) {
        std::fprintf(stderr, "%s\n", strProblem.c_str());
        FUZZ_CHECK(!"the PDF passes qpdf --check");
    }
    // The job's copies and orientation as the view reads them from the same command line.
    CCartaView view;
    view.ReadJobOptions();
    AfxClearQuit();
    FUZZ_CHECK(pages.size() == CountPages(strText, view) * static_cast<size_t>(JobCopies(view.m_nCopies)));
    for (const PDFPAGESIZE& page : pages)
        FUZZ_CHECK(view.m_nOrientation == 2 ? page.cx > page.cy : page.cx < page.cy);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateEnvironment();
    AfxEnsureQtApplication();
    AfxSetPrinterStore(std::make_unique<CPdfPrinterStore>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::InWorkDir inWorkDir;
    fuzz::Reader in(data, size);
    const std::string strText = in.Until(MARKER);
    std::string strWords = in.Until(MARKER);
    const std::string strBitmap = in.Rest();

    static const std::string strPdf = fuzz::WorkDir() + "/text.txt.pdf";
    ::unlink(strPdf.c_str());
    fuzz::WriteFile("text.txt", strText);
    fuzz::WriteFile("form.bmp", strBitmap);
    const bool bOptionFile = !strWords.empty() && strWords[0] == '$';
    if (bOptionFile) {
        fuzz::WriteFile("text.txt$", BoundCopiesInOptionFile(strWords.substr(1)));
        strWords.clear();
    } else {
        ::unlink((fuzz::WorkDir() + "/text.txt$").c_str());
    }

    std::vector<std::string> args{"lumo", "/p", "text.txt"};
    bool bPrintCommand = true;
    for (std::string& word : ShellWords(strWords)) {
        if (ReplacesPrintCommand(word))
            bPrintCommand = false;
        // The first word after the file is the copies word.
        if (args.size() == 3 && JobCopies(ReadNumber(word)) > MAX_COPIES)
            word = std::to_string(MAX_COPIES);
        args.push_back(std::move(word));
    }
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const int nStatus = AfxWinMain(static_cast<int>(args.size()), argv.data());
    int nQuitCode = 0;
    const bool bRefused = AfxQuitPending(&nQuitCode) && nQuitCode != 0;
    AfxClearQuit();

    const bool bPdf = Exists(strPdf);
    FUZZ_CHECK(nStatus == 0 || nStatus == 1);
    if (nStatus == 0 && bPrintCommand)
        FUZZ_CHECK(bPdf);
    if (bRefused)
        FUZZ_CHECK(!bPdf && nStatus != 0);
    if (bPdf)
        CheckPdf(strPdf, fuzz::WorkDir() + "/text.txt");
    // Nothing but the PDF is left beside the text: no temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(fuzz::WorkDir())) {
        const std::string name = entry.path().filename().string();
        FUZZ_CHECK(name == "text.txt" || name == "text.txt$" || name == "form.bmp" || name == "text.txt.pdf" ||
                   name == "home");
    }
    return 0;
}
