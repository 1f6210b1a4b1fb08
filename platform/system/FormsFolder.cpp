#include "FormsFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#ifndef LUMO_FORMS_DIRS
#define LUMO_FORMS_DIRS "/etc/lumo/forms:/usr/share/lumo/forms"
#endif

namespace {

// The real path, links and ".." resolved; empty when it cannot be had.
std::string RealPath(const std::string& strPath)
{
    char szReal[PATH_MAX];
    return ::realpath(strPath.c_str(), szReal) ? std::string(szReal) : std::string();
}

std::vector<std::string> SplitFolders(const std::string& strList)
{
    std::vector<std::string> folders;
    size_t nStart = 0;
    for (;;) {
        const size_t nEnd = strList.find(':', nStart);
        const std::string folder = strList.substr(nStart, nEnd == std::string::npos ? nEnd : nEnd - nStart);
        if (!folder.empty())
            folders.push_back(folder);
        if (nEnd == std::string::npos)
            return folders;
        nStart = nEnd + 1;
    }
}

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
    if (pszFolder && *pszFolder)
        return {pszFolder};
    return SplitFolders(LUMO_FORMS_DIRS);
}

BOOL AfxFindForm(const std::string& strName, const std::vector<std::string>& folders, std::string& strPath,
                 std::string& strError)
{
    strPath.clear();
    if (!NameAllowed(strName)) {
        strError = "Form name not allowed (a file name of the forms folder, without \"/\" or \"..\"): " + strName;
        return FALSE;
    }
    for (const std::string& folder : folders) {
        const std::string strRoot = RealPath(folder);
        if (strRoot.empty())
            continue;
        const std::string strCandidate = strRoot + "/" + strName;
        struct stat st {};
        if (::lstat(strCandidate.c_str(), &st) != 0)
            continue;
        const std::string strReal = RealPath(strCandidate);
        if (strReal.empty()) {
            strError = "Form cannot be read: " + strCandidate + ": " + std::strerror(errno);
            return FALSE;
        }
        const std::string strInside = strRoot == "/" ? strRoot : strRoot + "/";
        if (strReal.compare(0, strInside.size(), strInside) != 0) {
            strError = "Form outside the forms folder " + strRoot + ": " + strName;
            return FALSE;
        }
        strPath = strReal;
        return TRUE;
    }
    strError = "Form not found in the forms folders (" + FolderList(folders) + "): " + strName;
    return FALSE;
}
