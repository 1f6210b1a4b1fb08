/*
 * Turns a form's name into an open regular file. The name is checked first, then the folders are
 * tried in order. Only a folder that cannot be opened, or one without the name, lets the search go
 * on; any other failure ends it, so a broken form in an earlier folder is reported rather than
 * replaced by its namesake in a later one. The checks after opening are made on the descriptor
 * itself, which then passes to the CHeldFile.
 */
#include "FormsFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "OpenBeneath.h"

#ifndef LUMO_FORMS_DIRS
#define LUMO_FORMS_DIRS "/etc/lumo/forms:/usr/share/lumo/forms"
#endif

namespace {

std::vector<std::string> SplitFolders(const std::string& strList)
{
    std::vector<std::string> folders;
    size_t nStart = 0;
    for (;;) {
        const size_t nEnd = strList.find(':', nStart);
        // A count of npos takes the rest of the list. Empty pieces are dropped: "a::b" gives "a"
        // and "b".
        const std::string folder = strList.substr(nStart, nEnd == std::string::npos ? nEnd : nEnd - nStart);
        if (!folder.empty())
            folders.push_back(folder);
        if (nEnd == std::string::npos)
            return folders;
        nStart = nEnd + 1;
    }
}

// Two dots are refused anywhere, so "a..b.bmp" fails too. A NUL is refused because c_str() would
// end the name there, and the file opened would not be the one named.
bool NameAllowed(const std::string& strName)
{
    return !strName.empty() && strName.find('/') == std::string::npos &&
           strName.find("..") == std::string::npos && strName.find('\0') == std::string::npos;
}

std::string FolderList(const std::vector<std::string>& folders)
{
    std::string list;
    for (const std::string& folder : folders)
        list += (list.empty() ? "" : ", ") + folder;
    return list;
}

} // namespace

std::vector<std::string> AfxFormsFolders()
{
    const char* pszFolder = std::getenv("LUMO_FORMS_DIR");
    // An empty variable counts as unset. A set one is a single folder: it is not split at ":".
    if (pszFolder && *pszFolder)
        return {pszFolder};
    return SplitFolders(LUMO_FORMS_DIRS);
}

BOOL AfxOpenForm(const std::string& strName, const std::vector<std::string>& folders, CHeldFile& form,
                 std::string& strError)
{
    // Whatever form held before is let go first, so every FALSE leaves it empty.
    form = CHeldFile();
    if (!NameAllowed(strName)) {
        strError = "Form name not allowed (a file name of the forms folder, without \"/\" or \"..\"): " + strName;
        return FALSE;
    }
    for (const std::string& folder : folders) {
        // The folder itself is the administrator's: a link to it is followed.
        const CFd fdFolder(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (fdFolder.Get() < 0)
            continue;
        const std::string strPath = (folder.back() == '/' ? folder : folder + "/") + strName;
        CFd fd = AfxOpenBeneath(fdFolder.Get(), strName.c_str());
        if (fd.Get() < 0) {
            // Saved at once, since the calls below may change errno.
            const int nError = errno;
            struct stat st {};
            // A link whose target is missing also gives ENOENT. Looking at the name without
            // following it tells the two apart: a dangling link is there, and is reported as an
            // error.
            if (nError == ENOENT && ::fstatat(fdFolder.Get(), strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // not in this folder
            if (nError == EXDEV)
                strError = "Form outside the forms folder " + folder + ": " + strName;
            else if (nError == ELOOP)
                strError = "Form cannot be read: " + strPath + ": collegamento simbolico non seguito";
            else
                strError = "Form cannot be read: " + strPath + ": " + std::strerror(nError);
            return FALSE;
        }
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0) {
            const int nError = errno;
            strError = "Form cannot be read: " + strPath + ": " + std::strerror(nError);
            return FALSE;
        }
        if (!S_ISREG(st.st_mode)) {
            strError = "Form cannot be read: " + strPath + ": " +
                       (S_ISDIR(st.st_mode) ? std::string(std::strerror(EISDIR))
                                            : std::string("not a regular file (a FIFO, a device or a socket)"));
            return FALSE;
        }
        // O_NONBLOCK served only to keep the opening from waiting on a FIFO; a regular file is
        // handed on without it.
        const int nFlags = ::fcntl(fd.Get(), F_GETFL);
        if (nFlags < 0 || ::fcntl(fd.Get(), F_SETFL, nFlags & ~O_NONBLOCK) != 0) {
            const int nError = errno;
            strError = "Form cannot be read: " + strPath + ": " + std::strerror(nError);
            return FALSE;
        }
        form = CHeldFile(strPath, std::move(fd));
        return TRUE;
    }
    strError = "Form not found in the forms folders (" + FolderList(folders) + "): " + strName;
    return FALSE;
}
