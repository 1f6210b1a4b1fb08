// Binary file with the MFC CFile interface the system uses: read-only opening,
// reading, seeking from the beginning, length. Read and seek errors throw
// CFileException; the destructor closes an open file.
#pragma once

#include "CString.h"
#include "Types.h"

class CFileException {
public:
    enum { none = 0, genericException, fileNotFound, badPath, accessDenied, badSeek, hardIO, endOfFile };

    CFileException() = default;
    CFileException(int cause, LONG lOsError, const CString& strFileName)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(strFileName) {}

    // The system's own text for the error, as a message about the file gives
    // it after the file's name ("No such file or directory"), or the reason
    // the file was refused when no system call failed.
    CString GetErrorMessage() const;

    int m_cause = none;
    LONG m_lOsError = 0;
    CString m_strFileName;
    CString m_strReason; // why a file that opened was refused all the same
};

class CFile {
public:
    enum OpenFlags : UINT { modeRead = 0x0000 };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens an existing regular file for reading. Failure is a FALSE result,
    // with the cause in *pError when one is given; it never throws.
    BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    UINT Read(void* lpBuf, UINT nCount);
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    ULONGLONG GetLength() const;
    void Close();

    BOOL IsOpen() const { return m_fd >= 0; }
    const CString& GetFilePath() const { return m_strFileName; }

private:
    [[noreturn]] void Throw(int cause, int osError) const;

    int m_fd = -1;
    ULONGLONG m_pos = 0;
    CString m_strFileName;
};
