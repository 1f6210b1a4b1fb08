// Shared libraries opened at run time, for the life of the process, and the
// program's own folder that such libraries are found from.
#pragma once

#include <string>

// Opens the library at strPath, every symbol resolved now (a library that
// does not fit the program fails here, not later in a call), and returns
// the address of its symbol pszSymbol. Null, with the loader's reason in
// strError, when either is not there. The library is never closed.
void* AfxLoadLibrarySymbol(const std::string& strPath, const char* pszSymbol, std::string& strError);

// The folder of the running program's file, without a trailing slash; empty
// when the system does not say.
std::string AfxProgramFolder();
