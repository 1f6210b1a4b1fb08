#include "CupsFilter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "CWinApp.h"
#include "FileDescriptor.h"
#include "FilterMode.h"
#include "FilterOptions.h"
#include "FormsFolder.h"
#include "PaperSizes.h"
#include "ServerLines.h"

namespace {

constexpr size_t FORM_WORD = 6;
// The program refuses texts of 2 GiB or more: reading one byte past that is
// enough for it to say so, and keeps a pipe's copy bounded.
constexpr off_t MAX_COPIED_TEXT = (off_t{1} << 31) + 1;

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

// A pipe cannot be read twice: its bytes go into a file in memory, which the
// page reader opens by name like any other. Nothing touches the disk.
int CopyIntoMemory(int fdFrom)
{
    CFd fd(::memfd_create("lumo-text", MFD_CLOEXEC));
    if (fd.Get() < 0)
        return -1;
    std::vector<char> buffer(1 << 16);
    off_t nTotal = 0;
    while (nTotal < MAX_COPIED_TEXT) {
        const ssize_t n = ::read(fdFrom, buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (AfxWriteAll(fd.Get(), buffer.data(), static_cast<size_t>(n)) != 0)
            return -1;
        nTotal += n;
    }
    return fd.Release();
}

// The text as a descriptor that can be opened again by name: a regular
// file as it is, anything else copied into memory.
int OpenText(const char* pszFile)
{
    CFd fdInput(pszFile ? ::open(pszFile, O_RDONLY | O_CLOEXEC) : ::fcntl(0, F_DUPFD_CLOEXEC, 3));
    if (fdInput.Get() < 0)
        return -1;
    struct stat st {};
    if (::fstat(fdInput.Get(), &st) != 0)
        return -1;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    if (S_ISREG(st.st_mode))
        return ::fcntl(fdInput.Get(), F_DUPFD_CLOEXEC, 3);
    return CopyIntoMemory(fdInput.Get());
}

} // namespace

int AfxCupsFilterMain(int argc, char** argv)
{
    const char* pszProgram = argc > 0 && argv[0] ? argv[0] : "lumotopdf";
    if (argc < 6 || argc > 7) {
        AfxWriteServerLine("Usage", std::string(pszProgram) + " job-id user title copies options [file]");
        return 1;
    }
    // Standard output carries the PDF and nothing else: it is kept aside,
    // and whatever else would write there (a library's chatter) goes to the
    // log instead.
    CFd fdOutput(::fcntl(1, F_DUPFD_CLOEXEC, 3));
    if (fdOutput.Get() < 0 || ::dup2(2, 1) < 0) {
        Error(std::string("Standard output cannot be used: ") + std::strerror(errno));
        return 1;
    }

    const char* pszFile = argc == 7 ? argv[6] : nullptr;
    CFd fdText(OpenText(pszFile));
    if (fdText.Get() < 0) {
        Error(std::string("The text to print cannot be read: ") + (pszFile ? pszFile : "standard input") + ": " +
              std::strerror(errno));
        return 1;
    }

    FILTEROPTIONS options = AfxReadFilterOptions(argv[4], argv[5]);
    if (const std::string* pWord = WordWithControlCharacter(options.words)) {
        Error("Lumo: parola di lumo-options con un carattere di controllo, lavoro rifiutato: \"" + *pWord + "\"");
        return 1;
    }
    if (options.words.size() > FORM_WORD) {
        std::string strForm, strError;
        if (!AfxFindForm(options.words[FORM_WORD], AfxFormsFolders(), strForm, strError)) {
            Error(strError);
            return 1;
        }
        options.words[FORM_WORD] = strForm;
    }

    // The run is the program's own batch print of a file with no option file
    // beside it ("/proc/self/fd/N$" names nothing). The framework is given
    // the switch and the file alone; the job's words go to the view as they
    // are, after them, where no word is ever a switch and a word may hold a
    // blank (a forms folder's path).
    std::string strSwitch = "/p";
    std::string strText = "/proc/self/fd/" + std::to_string(fdText.Get());
    std::string strProgram = "lumotopdf";
    char* argvRun[] = {strProgram.data(), strSwitch.data(), strText.data(), nullptr};
    std::vector<std::string> words = {strProgram, strSwitch, strText};
    words.insert(words.end(), options.words.begin(), options.words.end());

    FILTERJOB job;
    job.fdOutput = fdOutput.Get();
    job.strTitle = argv[3];
    if (options.pPaper) {
        job.dm.dmFields = DM_PAPERSIZE;
        job.dm.dmPaperSize = options.pPaper->nPaper;
    }
    AfxEnterFilterMode(job);
    const int nStatus = AfxWinMain(3, argvRun, words);
    AfxLeaveFilterMode();
    return nStatus;
}
