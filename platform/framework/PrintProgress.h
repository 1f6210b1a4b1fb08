// What a user sees while a job prints: with the window shown, a progress
// dialog with Cancel, from the job's first wait for the print server or its
// first page; in a batch run from a terminal, one line on standard error
// counting the pages; nothing when standard error is not a terminal.
#pragma once

#include <memory>

#include "../spool/ServerWait.h"
#include "../system/CString.h"
#include "../system/Types.h"

class CProgressPeer;
class CWnd;

class CPrintProgress : public CServerWait {
public:
    CPrintProgress(CWnd* pMainWnd, const CString& strDocName);
    ~CPrintProgress() override;
    CPrintProgress(const CPrintProgress&) = delete;
    CPrintProgress& operator=(const CPrintProgress&) = delete;

    // TRUE when the job is followed in a dialog: the print server is then
    // waited for with it.
    BOOL HasDialog() const { return m_pMainWnd != nullptr; }
    // Page nPage is being printed.
    void SetPage(UINT nPage);
    // Lets pending window messages run (repaints, the Cancel button); TRUE
    // once the user has cancelled the job.
    BOOL PumpMessages();
    BOOL IsCancelled() const { return m_bCancelled; }
    // The dialog shows, and its messages run, while the print server is
    // waited for; FALSE once the user has cancelled.
    BOOL KeepWaiting() override;
    // The job is over: the dialog closes, the terminal line ends.
    void Finish();

private:
    void ShowDialog();

    CWnd* m_pMainWnd = nullptr; // the window the dialog belongs to
    std::unique_ptr<CProgressPeer> m_pDialog;
    CString m_strDocName;
    BOOL m_bTerminal = FALSE;
    BOOL m_bCancelled = FALSE;
    BOOL m_bFinished = FALSE;
    UINT m_nPages = 0;
};
