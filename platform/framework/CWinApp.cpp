#include "CWinApp.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <new>
#include <vector>

#include "CDocTemplate.h"
#include "CWnd.h"
#include "../system/CommandLine.h"
#include "CommandLineInfo.h"
#include "FrameworkIds.h"
#include "MessageBox.h"
#include "../pdf/PdfDevice.h"
#include "PrintDialog.h"
#include "../spool/FilterMode.h"
#include "../spool/Printers.h"
#include "../system/QuitRequest.h"
#include "../system/Resources.h"
#include "../system/RunStatus.h"
#include "../system/TermSignals.h"
#include "WindowSystem.h"

namespace {

CWinApp*& CurrentApp()
{
    static CWinApp* pApp = nullptr;
    return pApp;
}

struct Args {
    int argc = 0;
    char** argv = nullptr;
};

Args& RunArgs()
{
    static Args args;
    return args;
}

// A leading "-" or "/" makes a flag. On this system "/" also begins every
// absolute path: an argument with a second "/", or that names an existing
// file, is a path.
bool IsFlag(const char* pszParam)
{
    if (pszParam[0] == '-')
        return true;
    if (pszParam[0] != '/' || std::strchr(pszParam + 1, '/'))
        return false;
    struct stat st {};
    return ::stat(pszParam, &st) != 0;
}

} // namespace

CWinApp* AfxGetApp()
{
    return CurrentApp();
}

CWinApp::CWinApp(LPCSTR lpszAppName)
{
    if (lpszAppName) {
        m_strAppName = lpszAppName;
        m_pszAppName = m_strAppName;
    }
    m_pPreviousApp = CurrentApp();
    CurrentApp() = this;
    // Every printer context is a PDF job, whatever the application prints.
    AfxUsePdfDevices();
}

CWinApp::~CWinApp()
{
    // The global application may outlive the memory blocks' table: its
    // printer blocks are left to that table.
    if (CurrentApp() == this)
        CurrentApp() = m_pPreviousApp;
}

const AFX_MSGMAP* CWinApp::GetThisMessageMap()
{
    static constexpr AFX_MSGMAP_ENTRY entries[] = {
        MapCommand<&CWinApp::OnAppExit>(ID_APP_EXIT),
    };
    static const AFX_MSGMAP map{CCmdTarget::GetThisMessageMap(), entries};
    return &map;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::Run()
{
    // Without a window there is nothing to wait for.
    if (!AfxQuitPending() && m_pMainWnd) {
        if (CWindowSystem* pSystem = AfxGetWindowSystem())
            pSystem->RunMessageLoop();
    }
    return ExitInstance();
}

int CWinApp::ExitInstance()
{
    return AfxGetExitStatus();
}

void CWinApp::AddDocTemplate(std::unique_ptr<CDocTemplate> pTemplate)
{
    if (pTemplate)
        m_templates.push_back(std::move(pTemplate));
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName)
{
    return m_templates.empty() ? nullptr : m_templates.front()->OpenDocumentFile(lpszFileName);
}

void AfxSetArgs(int argc, char** argv)
{
    RunArgs() = Args{argc, argv};
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    const int argc = RunArgs().argc;
    char** argv = RunArgs().argv;
    for (int i = 1; i < argc; ++i) {
        const char* pszParam = argv[i] ? argv[i] : "";
        const BOOL bFlag = IsFlag(pszParam) ? TRUE : FALSE;
        rCmdInfo.ParseParam(bFlag ? pszParam + 1 : pszParam, bFlag, i == argc - 1);
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        m_nCmdShow = SW_HIDE;
        // Without its window the job cannot be printed: say so.
        if (!OpenDocumentFile(rCmdInfo.m_strFileName) || !m_pMainWnd) {
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            return FALSE;
        }
        m_pCmdInfo = &rCmdInfo;
        SendMessageA(m_pMainWnd, WM_COMMAND, ID_FILE_PRINT_DIRECT, 0);
        m_pCmdInfo = nullptr;
        return FALSE;
    }
    case CCommandLineInfo::FileDDE:
        m_nCmdShow = SW_HIDE;
        return TRUE;
    case CCommandLineInfo::AppUnregister:
        // Nothing is registered anywhere, so there is nothing to remove.
        if (!rCmdInfo.m_bRunEmbedded)
            AfxShowInformation(AfxLoadString(AFX_IDP_UNREG_DONE));
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL CWinApp::UpdatePrinterSelection()
{
    if (m_hDevNames)
        return TRUE;
    return AfxCreatePrinterSelection(AfxGetCurrentPrinter().c_str(), &m_hDevMode, &m_hDevNames);
}

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLGA* pPrintDlg)
{
    if (!pPrintDlg || !UpdatePrinterSelection())
        return FALSE;
    GlobalFree(pPrintDlg->hDevMode);
    GlobalFree(pPrintDlg->hDevNames);
    pPrintDlg->hDevMode = AfxCopyGlobal(m_hDevMode);
    pPrintDlg->hDevNames = AfxCopyGlobal(m_hDevNames);
    return pPrintDlg->hDevNames != nullptr;
}

int CWinApp::DoPrintDialog(CPrintDialog* pPD)
{
    if (!pPD)
        return IDCANCEL;
    UpdatePrinterSelection();
    GlobalFree(pPD->m_pd.hDevMode);
    GlobalFree(pPD->m_pd.hDevNames);
    pPD->m_pd.hDevMode = AfxCopyGlobal(m_hDevMode);
    pPD->m_pd.hDevNames = AfxCopyGlobal(m_hDevNames);
    const int nResponse = pPD->DoModal();
    if (nResponse == IDOK && pPD->m_pd.hDevNames) {
        GlobalFree(m_hDevMode);
        GlobalFree(m_hDevNames);
        m_hDevMode = AfxCopyGlobal(pPD->m_pd.hDevMode);
        m_hDevNames = AfxCopyGlobal(pPD->m_pd.hDevNames);
        if (pPD->m_bPrintSetupOnly)
            m_nChosenOrientation = AfxGetDevModeOrientation(m_hDevMode);
    }
    return nResponse;
}

void CWinApp::OnFileNew()
{
    if (!m_templates.empty())
        m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CWindowSystem* pSystem = AfxGetWindowSystem();
    if (!pSystem || !pSystem->CanRunDialogs())
        return;
    const std::string strPath = pSystem->ChooseFileToOpen(m_pMainWnd);
    if (!strPath.empty())
        OpenDocumentFile(strPath.c_str());
}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog pd(TRUE);
    DoPrintDialog(&pd);
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::CloseRun()
{
    for (const auto& pTemplate : m_templates)
        pTemplate->CloseAllDocuments();
    m_templates.clear();
    m_pMainWnd = nullptr;
    m_pCmdInfo = nullptr;
    m_hDevMode = GlobalFree(m_hDevMode);
    m_hDevNames = GlobalFree(m_hDevNames);
    m_nChosenOrientation = 0;
    m_nCmdShow = SW_SHOWNORMAL;
    m_nNumPreviewPages = 0;
    // Peers of closed windows are deleted once no handler of theirs runs.
    if (CWindowSystem* pSystem = AfxGetLoadedWindowSystem())
        pSystem->DeleteClosedPeers();
}

int AfxWinMain(int argc, char** argv)
{
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i)
        words.emplace_back(argv[i] ? argv[i] : "");
    return AfxWinMain(argc, argv, words);
}

namespace {

// How long a print server's filter may take to end after its job is
// cancelled: the print loop ends it between pages, and this deadline
// wherever a step takes longer than a page.
constexpr int FILTER_CANCEL_DEADLINE_MS = 500;

} // namespace

int AfxWinMain(int argc, char** argv, const std::vector<std::string>& words)
{
    int nReturn = 1;
    {
        // A filter's job cancelled by the print server ends at once.
        const CTermSignalHandlers termSignals(AfxGetFilterJob() ? FILTER_CANCEL_DEADLINE_MS : 0);
        AfxSetArgs(argc, argv);
        AfxSetCommandWords(words);
        AfxClearQuit();
        AfxClearRunStatus();
        CWinApp* pApp = AfxGetApp();
        if (!pApp)
            return 1;
        // Memory that runs out ends the run with a message, not by a signal:
        // what the job had begun goes with the objects that held it.
        try {
            nReturn = pApp->InitInstance() ? pApp->Run() : pApp->ExitInstance();
        } catch (const std::bad_alloc&) {
            AfxMessageBox("memoria esaurita: lavoro interrotto");
            nReturn = 1;
        }
        pApp->CloseRun();
    }
    // A run ended by a termination signal, once cleaned up, ends by it.
    AfxRaiseCaughtTermSignal();
    return nReturn;
}
