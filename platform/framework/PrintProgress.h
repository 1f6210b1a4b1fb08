// What a user sees while a job prints: with the window shown, a progress
// dialog with Cancel; in a batch run from a terminal, one line on standard
// error counting the pages; nothing when standard error is not a terminal.
#pragma once

#include <memory>

#include "../system/CString.h"
#include "../system/Types.h"

class CProgressPeer;
class CWnd;

class CPrintProgress {
public:
    CPrintProgress(CWnd* pMainWnd, const CString& strDocName);
    ~CPrintProgress();
    CPrintProgress(const CPrintProgress&) = delete;
    CPrintProgress& operator=(const CPrintProgress&) = delete;

    // Page nPage is being printed.
    void SetPage(UINT nPage);
    // Lets pending window messages run (repaints, the Cancel button); TRUE
    // once the user has cancelled the job.
    BOOL PumpMessages();
    BOOL IsCancelled() const { return m_bCancelled; }
    // The job is over: the terminal line ends.
    void Finish();

private:
    std::unique_ptr<CProgressPeer> m_pDialog;
    CString m_strDocName;
    BOOL m_bTerminal = FALSE;
    BOOL m_bCancelled = FALSE;
    BOOL m_bFinished = FALSE;
    UINT m_nPages = 0;
};
