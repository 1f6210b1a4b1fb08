// The framework's reading of the command line: which shell command the run
// carries out, the file it names and, for print-to, the printer, driver and
// port. Read from the arguments as the C run-time splits them.
#pragma once

#include "CObject.h"
#include "../system/CString.h"

class CCommandLineInfo : public CObject {
public:
    enum { FileNew = 0, FileOpen = 1, FilePrint = 2, FilePrintTo = 3, FileDDE = 4, AppUnregister = 5 };

    // One argument: a flag (its name without the leading "-" or "/") or not.
    virtual void ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast);

    int m_nShellCommand = FileNew;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

private:
    void ParseFlag(LPCSTR pszFlag);
    void ParseNotFlag(LPCSTR pszParam);
};
