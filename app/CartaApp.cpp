/*
 * Decides at start-up between preview and printing. InitInstance registers the document, frame and
 * view classes, parses the command line and tries the file, so a missing or empty one is refused
 * before any window or print job exists. A plain file is opened in a window that is then sent the
 * preview command; every other shell command goes through HandlePrintTo, which concerns itself
 * only with "/pt", and on to the framework's ProcessShellCommand.
 */
#include "CartaApp.h"

#include <string>
#include <vector>

#include "../platform/framework/CDocTemplate.h"
#include "../platform/system/CFile.h"
#include "../platform/framework/CommandLineInfo.h"
#include "../platform/framework/MessageBox.h"
#include "../platform/framework/WindowSystem.h"
#include "../platform/system/QuitRequest.h"
#include "../platform/system/Resources.h"
#include "../platform/spool/Spooler.h"
#include "../platform/system/SystemError.h"
#include "../options/CommandWords.h"
#include "../res/Resource.h"
#include "../res/ResourceTables.h"
#include "../view/CartaView.h"
#include "AboutBox.h"
#include "CartaDoc.h"
#include "MainFrame.h"

// Being global, it is constructed during static initialisation, so the resource table is set ahead
// of main's call to AfxWinMain.
CCartaApp theApp;

namespace {

// Exit status after a reported failure.
constexpr int QUIT_FAILURE = 1;

constexpr const char* NO_DISPLAY_MESSAGE =
    "anteprima impossibile senza display (DISPLAY o WAYLAND_DISPLAY): /p stampa senza finestra";

} // namespace

// The application's resources are there from its start, for every window,
// box and message the framework makes.
CCartaApp::CCartaApp() : CWinApp(nullptr)
{
    AfxSetResourceTable(LumoResourceTable());
}

const AFX_MSGMAP* CCartaApp::GetThisMessageMap()
{
    // ID_FILE_NEW and ID_FILE_OPEN appear twice: the command entry names the framework's handler,
    // the update entry disables the item that would send it.
    static constexpr AFX_MSGMAP_ENTRY entries[] = {
        MapCommand<&CCartaApp::ShowAboutBox>(ID_APP_ABOUT),
        MapUpdateUI<&CCartaApp::DisableCommand>(ID_FILE_NEW),
        MapUpdateUI<&CCartaApp::DisableCommand>(ID_FILE_SAVE),
        MapUpdateUI<&CCartaApp::DisableCommand>(ID_FILE_OPEN),
        MapUpdateUI<&CCartaApp::DisableCommand>(ID_FILE_SAVE_AS),
        MapUpdateUI<&CCartaApp::DisableCommand>(ID_FILE_MRU_FILE1),
        MapCommand<&CWinApp::OnFileNew>(ID_FILE_NEW),
        MapCommand<&CWinApp::OnFileOpen>(ID_FILE_OPEN),
        MapCommand<&CWinApp::OnFilePrintSetup>(ID_FILE_PRINT_SETUP),
    };
    static const AFX_MSGMAP map{CWinApp::GetThisMessageMap(), entries};
    return &map;
}

const AFX_MSGMAP* CCartaApp::GetMessageMap() const
{
    return GetThisMessageMap();
}

BOOL CCartaApp::InitInstance()
{
    Enable3dControlsStatic();
    // Must precede OpenDocumentFile and ProcessShellCommand, which find the classes to create
    // through this template.
    AddDocTemplate(std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME, CCartaDoc::GetThisClass(),
                                                        CMainFrame::GetThisClass(), CCartaView::GetThisClass()));

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);

    CFile file;
    CFileException error;
    // Opened only as a test and closed again below; nothing is read from it here.
    if (!file.Open(cmdInfo.m_strFileName, CFile::modeRead, &error)) {
        AfxMessageBox(cmdInfo.m_strFileName.IsEmpty()
                          ? CString("apertura file fallita: nessun file indicato")
                          : "apertura file fallita: " + cmdInfo.m_strFileName + ": " + error.GetErrorMessage());
        return FALSE;
    }
    if (file.GetLength() == 0) {
        file.Close();
        AfxMessageBox("file vuoto: " + cmdInfo.m_strFileName);
        return FALSE;
    }
    file.Close();

    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen) {
        // A preview nobody can see would wait for ever: say how to print instead.
        if (!AfxCanShowWindows()) {
            AfxMessageBox(NO_DISPLAY_MESSAGE);
            return FALSE;
        }
        // Without a window there is nothing to preview in.
        if (!OpenDocumentFile(cmdInfo.m_strFileName) || !m_pMainWnd) {
            AfxMessageBox(AFX_IDP_FAILED_TO_CREATE_DOC);
            return FALSE;
        }
        // SendMessageA returns only after the command is handled, so the preview is asked for
        // before the message loop starts.
        SendMessageA(m_pMainWnd->m_hWnd, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
        return TRUE;
    }

    HandlePrintTo();
    return ProcessShellCommand(cmdInfo);
}

void CCartaApp::HandlePrintTo()
{
    // The same words as the view's, a quoted file word included.
    const COMMANDWORDS line = ReadCommandWords();
    const std::vector<std::string>& words = line.words;
    // The posted code becomes the exit status when the message loop takes the quit message; the
    // rest of start-up still runs first.
    auto fail = [&line] {
        AfxMessageBox(line.strShown.c_str());
        PostQuitMessage(QUIT_FAILURE);
    };
    // "lumo /pt bolla.txt laser_ufficio" gives four words: words[1] is the switch, words[2] the
    // file and words[3] the printer. Without the printer there are three, and the size test below
    // fails.
    if (words.size() < 2) {
        fail();
        return;
    }
    if (words[1] != "/pt")
        return;
    // The file word, then the printer name.
    if (words.size() < 4) {
        fail();
        return;
    }
    const char* pszPrinter = words[3].c_str();
    HANDLE hPrinter = nullptr;
    // Opening is just a probe of the name; the handle is closed at once and not kept for the job.
    if (!OpenPrinterA(pszPrinter, &hPrinter, nullptr)) {
        // The printing system's reason, when it gave one.
        char szReason[300] = "";
        if (GetLastError() != ERROR_SUCCESS)
            FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), LANG_USER_DEFAULT, szReason,
                           sizeof szReason, nullptr);
        // With no reason, szReason is still empty and the message ends at the name: "Stampante
        // errata: laser_ufficio".
        AfxMessageBox(CString("Stampante errata: ") + pszPrinter + (*szReason ? CString(": ") + szReason : CString()));
        return;
    }
    ClosePrinter(hPrinter);
}

void CCartaApp::ShowAboutBox()
{
    CAboutBox aboutBox;
    aboutBox.DoModal();
}

void CCartaApp::DisableCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE);
}
