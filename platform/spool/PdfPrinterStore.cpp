/*
 * Keeps the built-in printer's settings in a small key=value text file and turns them into device
 * modes. Each call that needs the settings loads the file afresh, so nothing is cached between
 * calls. A change goes load, compare, save: the file is rewritten only when a value differs, and a
 * failed load ends the call before any write. Lines with keys this code does not know travel from
 * load to save, so they survive a rewrite. Calls that take a printer name check it before touching
 * the file.
 */
#include "PdfPrinterStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "../system/FileDescriptor.h"
#include "PaperSizes.h"
#include "PrinterNames.h"
#include "../system/SystemError.h"

namespace {

// pPaper is never null: A4 is in the paper table, and both loading and writing replace it only
// with a size that was found. Save depends on this.
struct PdfSettings {
    short nOrientation = DMORIENT_PORTRAIT;
    short nCopies = 1;
    const PAPERSIZE* pPaper = AfxPaperFromNumber(DMPAPER_A4);
    bool bDefault = false;
    std::vector<std::string> otherLines; // kept as they are: a later version's settings
};

std::string ConfigFolder()
{
    // XDG: a relative XDG_CONFIG_HOME is to be ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return config;
    // An empty HOME counts as unset, and the user's entry in the password database is asked
    // instead.
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? std::string(pw->pw_dir) + "/.config" : std::string();
}

std::string Trim(const std::string& s)
{
    const size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

// The whole text of the settings file: empty when there is no file (nor a
// folder it could be in). False, with the reason, when something is there
// that cannot be read: a folder, a FIFO, a file without read permission, an
// I/O error. FIFOs are opened without waiting for a writer.
bool ReadText(const std::string& strPath, std::string& strText, std::string& strReason)
{
    strText.clear();
    CFd file(::open(strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return true;
        strReason = std::strerror(errno);
        return false;
    }
    // The check is made on the open descriptor, not on the path, so it speaks of the very file the
    // loop below reads.
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) {
        strReason = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        strReason = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        return false;
    }
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        strReason = std::strerror(errno);
        return false;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            strReason = std::strerror(errno);
            return false;
        }
        if (n == 0)
            return true;
        strText.append(buffer, static_cast<size_t>(n));
    }
}

// Reads the settings. A missing file gives the defaults; one that is there
// but cannot be read is an error (the last error names it), so that a later
// write never replaces settings it could not see.
bool Load(PdfSettings& settings)
{
    settings = PdfSettings{};
    const std::string strPath = CPdfPrinterStore::SettingsPath();
    std::string strText, strReason;
    if (!ReadText(strPath, strText, strReason)) {
        AfxSetLastError(ERROR_PRINT_SYSTEM, "The settings of " + std::string(LUMO_PDF_PRINTER) +
                                                " cannot be read from " + strPath + ": " + strReason +
                                                ". The file is left as it is.");
        return false;
    }
    std::istringstream in(strText);
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : Trim(line.substr(eq + 1));
        if (key == "orientation") {
            if (value == "landscape")
                settings.nOrientation = DMORIENT_LANDSCAPE;
        } else if (key == "copies") {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // The whole value must be a number: "3x" stops at the x and an empty value has no
            // digits, and both leave the copies as they were. A value too large for a long comes
            // back as LONG_MAX and fails the range test.
            if (!value.empty() && *end == '\0' && n >= 1 && n <= SHRT_MAX)
                settings.nCopies = static_cast<short>(n);
        } else if (key == "paper") {
            if (const PAPERSIZE* pPaper = AfxPaperFromName(value))
                settings.pPaper = pPaper;
        } else if (key == "default") {
            settings.bDefault = value == "yes";
        } else if (!key.empty() && key[0] != '#') {
            // The raw line is kept, not the trimmed key. Comment and blank lines are dropped, so
            // the heading that Save writes does not pile up.
            settings.otherLines.push_back(line);
        }
    }
    return true;
}

BOOL FailWrite(const std::string& strPath, int nErrno)
{
    AfxSetLastError(ERROR_PRINT_SYSTEM,
                    "The settings of " + std::string(LUMO_PDF_PRINTER) + " cannot be saved in " + strPath + ": " +
                        std::strerror(nErrno));
    return FALSE;
}

// For /home/u/.config/lumo this tries /home, /home/u, /home/u/.config and then the whole path. A
// level that exists is fine, but EEXIST also comes for a plain file, hence the stat at the end. On
// failure errno holds the reason for the caller.
bool MakeFolders(const std::string& strFolder)
{
    // Each level in turn, private to the user as configuration folders are.
    for (size_t pos = 1; pos <= strFolder.size(); ++pos) {
        if (pos != strFolder.size() && strFolder[pos] != '/')
            continue;
        const std::string part = strFolder.substr(0, pos);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    if (::stat(strFolder.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

BOOL WriteAtomically(const std::string& strPath, const std::string& strText)
{
    const std::string strFolder = strPath.substr(0, strPath.rfind('/'));
    if (!MakeFolders(strFolder))
        return FailWrite(strPath, errno);
    std::string strTemp = strPath + ".XXXXXX";
    // mkstemp puts the real name into strTemp, which the rename and the unlink then use. The file
    // lies beside its target because a rename replaces a file in one step only within one file
    // system.
    CFd file(::mkstemp(strTemp.data()));
    if (file.Get() < 0)
        return FailWrite(strPath, errno);
    // The order matters: the data must be synced before the rename, or a crash could leave the
    // final name on an incomplete file. The first step that fails stops the rest, so the old file
    // stays.
    if (AfxWriteAll(file.Get(), strText.data(), strText.size()) != 0 || ::fsync(file.Get()) != 0 || !file.Close() ||
        ::rename(strTemp.c_str(), strPath.c_str()) != 0) {
        // Saved first, since unlink can change errno.
        const int nErrno = errno;
        ::unlink(strTemp.c_str());
        return FailWrite(strPath, nErrno);
    }
    // The rename itself lasts only once the folder is synced.
    CFd folder(::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY));
    // The new file is in place by now, so a folder that cannot be opened or synced does not turn
    // the result into a failure.
    if (folder.Get() >= 0)
        ::fsync(folder.Get());
    return TRUE;
}

BOOL Save(const PdfSettings& settings)
{
    std::ostringstream out;
    out << "# Settings of the printer \"" << LUMO_PDF_PRINTER << "\", written by Lumo.\n"
        << "orientation=" << (settings.nOrientation == DMORIENT_LANDSCAPE ? "landscape" : "portrait") << "\n"
        << "copies=" << settings.nCopies << "\n"
        << "paper=" << settings.pPaper->pszName << "\n"
        << "default=" << (settings.bDefault ? "yes" : "no") << "\n";
    for (const std::string& line : settings.otherLines)
        out << line << "\n";
    return WriteAtomically(CPdfPrinterStore::SettingsPath(), out.str());
}

BOOL FailNotPdf()
{
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
}

} // namespace

DEVMODEA AfxPdfPrinterDevMode(short nOrientation, short nCopies, const PAPERSIZE& paper)
{
    DEVMODEA dm{};
    // The terminator is not copied: the structure starts zeroed, so the byte after the name is
    // already 0. The form name below relies on the same for its last byte.
    std::memcpy(dm.dmDeviceName, LUMO_PDF_PRINTER, std::strlen(LUMO_PDF_PRINTER));
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEA);
    dm.dmFields = DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE | DM_FORMNAME | DM_COLOR;
    dm.dmOrientation = nOrientation;
    dm.dmCopies = nCopies;
    dm.dmPaperSize = paper.nPaper;
    std::strncpy(reinterpret_cast<char*>(dm.dmFormName), paper.pszName, CCHFORMNAME - 1);
    dm.dmColor = DMCOLOR_COLOR;
    return dm;
}

std::string CPdfPrinterStore::SettingsPath()
{
    return ConfigFolder() + "/lumo/pdf-printer.conf";
}

BOOL CPdfPrinterStore::Exists(const std::string& strName)
{
    return AfxIsPdfPrinter(strName) ? TRUE : FailNotPdf();
}

BOOL CPdfPrinterStore::ReadSettings(const std::string& strName, DEVMODEA& dm, BOOL& bDefault)
{
    if (!AfxIsPdfPrinter(strName))
        return FailNotPdf();
    PdfSettings settings;
    if (!Load(settings))
        return FALSE;
    dm = AfxPdfPrinterDevMode(settings.nOrientation, settings.nCopies, *settings.pPaper);
    bDefault = settings.bDefault ? TRUE : FALSE;
    return TRUE;
}

BOOL CPdfPrinterStore::WriteSettings(const std::string& strName, const DEVMODEA& dm, BOOL bMakeDefault)
{
    if (!AfxIsPdfPrinter(strName))
        return FailNotPdf();
    PdfSettings settings;
    if (!Load(settings))
        return FALSE;
    bool bChanged = false;
    // A value that is neither of the two orientations is passed over without an error, as are
    // copies below 1.
    if ((dm.dmFields & DM_ORIENTATION) && dm.dmOrientation != settings.nOrientation &&
        (dm.dmOrientation == DMORIENT_PORTRAIT || dm.dmOrientation == DMORIENT_LANDSCAPE)) {
        settings.nOrientation = dm.dmOrientation;
        bChanged = true;
    }
    if ((dm.dmFields & DM_COPIES) && dm.dmCopies != settings.nCopies && dm.dmCopies >= 1) {
        settings.nCopies = dm.dmCopies;
        bChanged = true;
    }
    const PAPERSIZE* pPaper = nullptr;
    if ((dm.dmFields & DM_PAPERSIZE) && dm.dmPaperSize != settings.pPaper->nPaper)
        pPaper = AfxPaperFromNumber(dm.dmPaperSize);
    // The form name counts only when the number brought no new size: absent, unknown or equal to
    // the current one. With A4 stored, number 9 and form "Letter" give Letter; number 1 and form
    // "A4" give Letter too, as there the number wins.
    if (!pPaper && (dm.dmFields & DM_FORMNAME)) {
        const auto* form = reinterpret_cast<const char*>(dm.dmFormName);
        // strnlen bounds the read, as a form name that fills its field has no terminator.
        pPaper = AfxPaperFromName(std::string(form, strnlen(form, CCHFORMNAME)));
    }
    // Comparing addresses is enough, because both pointers lead into the one paper table.
    if (pPaper && pPaper != settings.pPaper) {
        settings.pPaper = pPaper;
        bChanged = true;
    }
    // FALSE does not take the default away; ClearDefault does that.
    if (bMakeDefault && !settings.bDefault) {
        settings.bDefault = true;
        bChanged = true;
    }
    return bChanged ? Save(settings) : TRUE;
}

std::string CPdfPrinterStore::DefaultPrinter()
{
    BOOL bDefault = FALSE;
    return !ReadDefault(bDefault) || bDefault ? LUMO_PDF_PRINTER : "";
}

BOOL CPdfPrinterStore::ReadDefault(BOOL& bDefault) const
{
    PdfSettings settings;
    if (!Load(settings))
        return FALSE;
    bDefault = settings.bDefault ? TRUE : FALSE;
    return TRUE;
}

bool CPdfPrinterStore::IsDefault() const
{
    BOOL bDefault = FALSE;
    return ReadDefault(bDefault) && bDefault;
}

BOOL CPdfPrinterStore::ClearDefault()
{
    PdfSettings settings;
    if (!Load(settings))
        return FALSE;
    // Nothing to clear, so the file is neither created nor rewritten.
    if (!settings.bDefault)
        return TRUE;
    settings.bDefault = false;
    return Save(settings);
}
