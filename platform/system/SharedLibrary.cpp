/*
 * Resolves a symbol from a library loaded at run time, and takes the program's folder from the
 * link /proc/self/exe.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>
#include <climits>
#include <unistd.h>

void* AfxLoadLibrarySymbol(const std::string& strPath, const char* pszSymbol, std::string& strError)
{
    void* pHandle = ::dlopen(strPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!pHandle) {
        const char* pszError = ::dlerror();
        strError = pszError ? pszError : strPath + ": cannot be loaded";
        return nullptr;
    }
    void* pSymbol = ::dlsym(pHandle, pszSymbol);
    if (!pSymbol) {
        strError = strPath + ": no " + pszSymbol;
        ::dlclose(pHandle);
    }
    // On success the handle is dropped unclosed, since closing could unmap what the address points
    // to.
    return pSymbol;
}

std::string AfxProgramFolder()
{
    char szPath[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", szPath, sizeof szPath - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminator, so the count n bounds the string.
    const std::string strPath(szPath, static_cast<size_t>(n));
    const size_t nSlash = strPath.rfind('/');
    return nSlash == std::string::npos ? std::string() : strPath.substr(0, nSlash);
}
