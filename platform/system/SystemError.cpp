/*
 * Keeps a code and an optional text for each thread; the setters replace both together, and
 * FormatMessageA prefers the stored text to its fixed table when asked for the thread's last code.
 */
#include "SystemError.h"

#include <cstring>

namespace {

struct LastError {
    DWORD dwCode = ERROR_SUCCESS;
    std::string strText;
};

LastError& Last()
{
    thread_local LastError last;
    return last;
}

const char* KnownText(DWORD dwCode)
{
    switch (dwCode) {
    case ERROR_SUCCESS: return "The operation completed successfully.";
    case ERROR_INVALID_HANDLE: return "The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY: return "Not enough memory resources are available to process this command.";
    case ERROR_INVALID_PARAMETER: return "The parameter is incorrect.";
    case ERROR_INSUFFICIENT_BUFFER: return "The data area passed to a system call is too small.";
    case ERROR_INVALID_PRINTER_NAME: return "The printer name is invalid.";
    default: return nullptr;
    }
}

} // namespace

DWORD GetLastError()
{
    return Last().dwCode;
}

void SetLastError(DWORD dwErrCode)
{
    // Empties the text too, so an earlier error's wording is not given for this code.
    Last() = LastError{dwErrCode, {}};
}

void AfxSetLastError(DWORD dwErrCode, const std::string& strText)
{
    Last() = LastError{dwErrCode, strText};
}

DWORD FormatMessageA(DWORD /*dwFlags*/, const void* /*lpSource*/, DWORD dwMessageId, DWORD /*dwLanguageId*/,
                     LPSTR lpBuffer, DWORD nSize, void* /*Arguments*/)
{
    std::string text;
    if (dwMessageId == Last().dwCode && !Last().strText.empty())
        text = Last().strText;
    else if (const char* known = KnownText(dwMessageId))
        text = known;
    // The buffer is left untouched here; the check for 0 also keeps nSize - 1 below from wrapping
    // round.
    if (text.empty() || !lpBuffer || nSize == 0)
        return 0;
    // With nSize 10, the 22 characters of "The handle is invalid." are cut to 9 and the terminator
    // goes at index 9.
    const size_t n = text.size() < nSize - 1 ? text.size() : nSize - 1;
    std::memcpy(lpBuffer, text.data(), n);
    lpBuffer[n] = '\0';
    return static_cast<DWORD>(n);
}
