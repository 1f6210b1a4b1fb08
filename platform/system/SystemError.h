// The calling thread's last error and its text. Errors that come from the
// printing system carry that system's own text.
#pragma once

#include <string>

#include "Types.h"

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
// An error reported by the printing system, whose text travels with it.
inline constexpr DWORD ERROR_PRINT_SYSTEM = 0x20000001;

inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD LANG_USER_DEFAULT = 0x0400;

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);
// Sets the last error together with the text that FormatMessageA gives for it.
void AfxSetLastError(DWORD dwErrCode, const std::string& strText);

// Writes the text of dwMessageId into lpBuffer, NUL-terminated and never more
// than nSize - 1 characters; returns the number of characters written, 0 when
// the system has no text for the code.
DWORD FormatMessageA(DWORD dwFlags, const void* lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                     LPSTR lpBuffer, DWORD nSize, void* Arguments);
