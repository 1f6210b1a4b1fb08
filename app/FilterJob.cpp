#include "FilterJob.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "../platform/framework/CWinApp.h"
#include "../platform/spool/CupsOptions.h"
#include "../platform/spool/FilterMode.h"
#include "../platform/system/FilterStreams.h"
#include "../platform/system/FormsFolder.h"
#include "../platform/spool/PaperSizes.h"
#include "../platform/spool/PpdSheets.h"
#include "../platform/system/BrokenPipe.h"
#include "../platform/system/EscapedText.h"
#include "../platform/system/ServerLines.h"
#include "../platform/system/Types.h"

namespace {

constexpr size_t COPIES_WORD = 0;
constexpr size_t ORIENTATION_WORD = 1;
constexpr size_t FORM_WORD = 6;
// What a missing word reads as, for the words before one that is set.
const char* const DEFAULT_WORDS[] = {"1", "P"};

std::vector<std::string> SplitWords(const char* psz)
{
    std::vector<std::string> words;
    std::string word;
    for (; psz && *psz; ++psz) {
        if (*psz == ' ' || *psz == '\t' || *psz == ',') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += *psz;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

void SetWord(std::vector<std::string>& words, size_t nIndex, const std::string& strValue)
{
    while (words.size() <= nIndex)
        words.emplace_back(words.size() < std::size(DEFAULT_WORDS) ? DEFAULT_WORDS[words.size()] : "");
    words[nIndex] = strValue;
}

// A whole positive number; 0 when the text is anything else.
long PositiveNumber(const char* psz)
{
    if (!psz || *psz < '0' || *psz > '9')
        return 0;
    char* pEnd = nullptr;
    const long n = std::strtol(psz, &pEnd, 10);
    return *pEnd == '\0' && n > 0 ? n : 0;
}

// Whether the filter counts the job's sheets for the server ("PAGE:"), so
// that they are counted once. Where the queue sends its PDF on through
// CUPS's filters, the one that ends the road counts them (pdftopdf before a
// PDF or PWG raster printer, rastertopwg for Apple raster, a raster driver
// for its own printer), but none does on the road to PostScript: pstops
// counts only for a PPD without filter lines.
BOOL CountsItsPages(const CPpdSheets& queue, const char* pszFinalType)
{
    if (!queue.PassesLumoOn())
        return TRUE;
    const std::string final = pszFinalType ? pszFinalType : "";
    return final == "application/vnd.cups-postscript" || final == "application/postscript";
}

BOOL IsFalse(const char* psz)
{
    return std::strcmp(psz, "false") == 0 || std::strcmp(psz, "no") == 0 || std::strcmp(psz, "off") == 0;
}

// What messages call the job's text: its file as the server named it, else
// the job's title, written out as a server line writes it (the name is a
// name only: the text is held open under it). It is the run's file word,
// which no switch may be taken from ("-x", "/px"), and a title never names
// a file of the server's (a form's path): such a name is written as the
// same file's other path, a title's as a relative one.
std::string TextName(const char* pszFile, const char* pszTitle)
{
    std::string name = AfxEscapeControls(pszFile ? pszFile : pszTitle ? pszTitle : "");
    if (name.empty())
        return "standard input";
    if (name[0] == '-')
        return "./" + name;
    if (name[0] == '/' && !pszFile)
        return "." + name;
    if (name[0] == '/' && name.find('/', 1) == std::string::npos)
        return "/" + name;
    return name;
}

// One line, whatever a name in it holds.
void Error(const std::string& strText)
{
    AfxWriteServerLine("ERROR", strText);
}

// A word that could break a line on the server's control channel, or carry
// anything but text, is no word of a report's options.
const std::string* WordWithControlCharacter(const std::vector<std::string>& words)
{
    for (const std::string& word : words)
        if (AfxHasControlCharacter(word))
            return &word;
    return nullptr;
}

} // namespace

FILTEROPTIONS ReadFilterOptions(const char* pszCopies, const char* pszOptions)
{
    const CCupsOptions options(pszOptions);
    FILTEROPTIONS result;
    result.words = SplitWords(options.Get("lumo-options"));

    // The job's copies stand for the copies word when the job asks for more
    // than one, and are made after the filter, by CUPS's filters or the
    // printer, as for any job; one copy leaves the word as it is, and the
    // copies it asks for are made inside the PDF.
    const long nCopies = PositiveNumber(pszCopies);
    if (nCopies > 1) {
        SetWord(result.words, COPIES_WORD, std::to_string(nCopies));
        result.bCopiesAfter = true;
    }

    // orientation-requested: 3 portrait, 4 landscape, 5 reverse landscape,
    // 6 reverse portrait; "landscape" is 4.
    const char* pszLandscape = options.Get("landscape");
    const long nOrientation = PositiveNumber(options.Get("orientation-requested"));
    if (nOrientation >= 3 && nOrientation <= 6)
        SetWord(result.words, ORIENTATION_WORD, nOrientation == 4 || nOrientation == 5 ? "L" : "P");
    else if (pszLandscape && !IsFalse(pszLandscape))
        SetWord(result.words, ORIENTATION_WORD, "L");

    const char* pszPaper = options.Get("PageSize");
    if (!pszPaper)
        pszPaper = options.Get("media");
    if (pszPaper) {
        // "media" may list a size with a source and a type: "A4,Tray1".
        const std::string strPaper(pszPaper, std::strcspn(pszPaper, ","));
        result.pPaper = AfxPaperFromName(strPaper);
    }
    return result;
}

int FilterJobMain(int argc, char** argv)
{
    const char* pszProgram = argc > 0 && argv[0] ? argv[0] : "lumotopdf";
    if (argc < 6 || argc > 7) {
        AfxWriteServerLine("Usage", std::string(pszProgram) + " job-id user title copies options [file]");
        return 1;
    }
    AfxIgnoreBrokenPipe();
    CFilterStreams streams;
    std::string strError;
    if (!streams.Open(argc == 7 ? argv[6] : nullptr, strError)) {
        Error(strError);
        return 1;
    }

    FILTEROPTIONS options = ReadFilterOptions(argv[4], argv[5]);
    if (const std::string* pWord = WordWithControlCharacter(options.words)) {
        Error("Lumo: parola di lumo-options con un carattere di controllo, lavoro rifiutato: \"" + *pWord + "\"");
        return 1;
    }
    // The form is opened here, once; the view reads that file by its path.
    CHeldFile form;
    if (options.words.size() > FORM_WORD) {
        if (!AfxOpenForm(options.words[FORM_WORD], AfxFormsFolders(), form, strError)) {
            Error(strError);
            return 1;
        }
        options.words[FORM_WORD] = form.Name();
    }

    // The run is the program's own batch print of a file with no option file
    // beside it. The framework is given the switch and the file alone; the
    // job's words go to the view as they are, after them, where no word is
    // ever a switch and a word may hold a blank (a forms folder's path).
    std::string strProgram = "lumotopdf";
    std::string strSwitch = "/p";
    const CHeldFile text = streams.HoldText(TextName(argc == 7 ? argv[6] : nullptr, argv[3]));
    std::string strText = text.Name();
    char* argvRun[] = {strProgram.data(), strSwitch.data(), strText.data(), nullptr};
    std::vector<std::string> words = {strProgram, strSwitch, strText};
    words.insert(words.end(), options.words.begin(), options.words.end());

    FILTERJOB job;
    job.fdOutput = streams.Output();
    job.strTitle = argv[3];
    // The queue's PPD says where the printer can print, and its paper when
    // the job names none; without it the whole sheet is printable.
    if (!AfxReadQueuePpd(job.sheets, strError))
        AfxWriteServerLine("WARNING", "Lumo: PPD della coda illeggibile, margini della stampante non noti: " + strError);
    job.bCopiesAfter = options.bCopiesAfter;
    job.bCountPages = CountsItsPages(job.sheets, std::getenv("FINAL_CONTENT_TYPE"));
    const PAPERSIZE* pPaper = options.pPaper ? options.pPaper : AfxPaperFromName(job.sheets.DefaultSize());
    if (pPaper) {
        job.dm.dmFields = DM_PAPERSIZE;
        job.dm.dmPaperSize = pPaper->nPaper;
    }
    const CFilterMode filterMode(std::move(job));
    return AfxWinMain(static_cast<int>(std::size(argvRun)) - 1, argvRun, words);
}
