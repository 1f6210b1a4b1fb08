// The application object: start-up (InitInstance), the message loop (Run),
// the document templates, the shell command of the command line, and the
// printer the application prints on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CCmdTarget.h"
#include "../system/CString.h"
#include "../system/Memory.h"

class CCommandLineInfo;
class CDocTemplate;
class CDocument;
class CPrintDialog;
class CWnd;
struct PRINTDLGA;

class CWinApp : public CCmdTarget {
public:
    // The object becomes the application until it is destroyed.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // TRUE goes on into the message loop; FALSE ends the program at once.
    virtual BOOL InitInstance();
    // The message loop, until the quit request; then ExitInstance.
    virtual int Run();
    // The run's exit status.
    virtual int ExitInstance();

    // The application keeps the templates it is given.
    void AddDocTemplate(std::unique_ptr<CDocTemplate> pTemplate);
    virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    BOOL Enable3dControlsStatic() { return TRUE; }

    // The application's printer: chosen with Print Setup or the print
    // dialog, else the current printer. Copies of its device mode and names
    // go into the record; FALSE when there is no printer at all.
    BOOL GetPrinterDeviceDefaults(PRINTDLGA* pPrintDlg);
    // Runs the print dialog on the application's printer and keeps what
    // the user chose; the dialog's result.
    int DoPrintDialog(CPrintDialog* pPD);

    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();

    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }

    // Frees the windows, documents, templates and printer of a run.
    void CloseRun();

    LPCSTR m_pszAppName = nullptr;
    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = 1; // SW_SHOWNORMAL
    UINT m_nNumPreviewPages = 0;
    // The command line being carried out by ProcessShellCommand, else null.
    CCommandLineInfo* m_pCmdInfo = nullptr;
    HGLOBAL m_hDevMode = nullptr;
    HGLOBAL m_hDevNames = nullptr;
    // The orientation last chosen in Print Setup during this run; 0 before.
    short m_nChosenOrientation = 0;

private:
    BOOL UpdatePrinterSelection();

    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    CString m_strAppName;
    CWinApp* m_pPreviousApp = nullptr;
};

CWinApp* AfxGetApp();

// The program's entry: keeps the arguments, runs the application and
// returns its exit status. Can run again in the same process.
int AfxWinMain(int argc, char** argv);
// The same run, with the words the view and start-up read given apart from
// the arguments the framework classifies: words that are not the program's
// own (a print server's job) are never taken for switches.
int AfxWinMain(int argc, char** argv, const std::vector<std::string>& words);
// The arguments of the run, as the C run-time split them.
void AfxSetArgs(int argc, char** argv);
