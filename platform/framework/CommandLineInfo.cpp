/*
 * Sorts the arguments, one ParseParam call each, into a shell command, run modes and names. The
 * order of the calls matters, because names are placed by what earlier arguments have set.
 */
#include "CommandLineInfo.h"

#include <cstring>
#include <strings.h>

void CCommandLineInfo::ParseParam(LPCSTR pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag)
        ParseFlag(pszParam);
    else
        ParseNotFlag(pszParam);
    // Waits for the last argument, since a flag may follow the name: a lone "a.txt" becomes
    // FileOpen, while "a.txt" then "p" stays FilePrint.
    if (bLast && m_nShellCommand == FileNew && !m_strFileName.IsEmpty())
        m_nShellCommand = FileOpen;
}

void CCommandLineInfo::ParseFlag(LPCSTR pszFlag)
{
    if (std::strcmp(pszFlag, "pt") == 0)
        m_nShellCommand = FilePrintTo;
    else if (std::strcmp(pszFlag, "p") == 0)
        m_nShellCommand = FilePrint;
    else if (strcasecmp(pszFlag, "Unregister") == 0 || strcasecmp(pszFlag, "Unregserver") == 0)
        m_nShellCommand = AppUnregister;
    else if (std::strcmp(pszFlag, "dde") == 0)
        m_nShellCommand = FileDDE;
    else if (strcasecmp(pszFlag, "Embedding") == 0)
        m_bRunEmbedded = TRUE;
    else if (strcasecmp(pszFlag, "Automation") == 0)
        m_bRunAutomated = TRUE;
}

// Print-to names fill file, printer, driver and port in turn. A second name before the "pt" flag
// is dropped.
void CCommandLineInfo::ParseNotFlag(LPCSTR pszParam)
{
    if (m_strFileName.IsEmpty())
        m_strFileName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.IsEmpty())
        m_strPrinterName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.IsEmpty())
        m_strDriverName = pszParam;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.IsEmpty())
        m_strPortName = pszParam;
}
