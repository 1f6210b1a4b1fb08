/*
 * Follows a print job in the mode its constructor picks. The dialog is created late, by the first
 * SetPage or KeepWaiting, and PumpMessages turns its Cancel button into m_bCancelled, which then
 * stays set for the job's loop and the server wait to read.
 */
#include "PrintProgress.h"

#include <cstdio>
#include <unistd.h>

#include "CWnd.h"
#include "WindowSystem.h"
#include "../system/QuitRequest.h"

CPrintProgress::CPrintProgress(CWnd* pMainWnd, const CString& strDocName) : m_strDocName(strDocName)
{
    // A shown window means the window system is there.
    if (!pMainWnd || !pMainWnd->IsWindowVisible())
        m_bTerminal = ::isatty(STDERR_FILENO) ? TRUE : FALSE;
    else if (AfxGetLoadedWindowSystem())
        m_pMainWnd = pMainWnd;
}

CPrintProgress::~CPrintProgress()
{
    Finish();
}

void CPrintProgress::ShowDialog()
{
    // After Finish, a late page or wait must not open the dialog again.
    if (m_pDialog || !m_pMainWnd || m_bFinished)
        return;
    if (CWindowSystem* pSystem = AfxGetLoadedWindowSystem())
        m_pDialog = pSystem->CreateProgress(*m_pMainWnd, "Printing", "Printing " + m_strDocName);
}

void CPrintProgress::SetPage(UINT nPage)
{
    m_nPages = nPage;
    ShowDialog();
    if (m_pDialog) {
        char szPage[32];
        std::snprintf(szPage, sizeof szPage, "\nPage %u", nPage);
        m_pDialog->SetLabel("Printing " + m_strDocName + szPage);
    } else if (m_bTerminal) {
        // The carriage return makes each count overwrite the one before it.
        std::fprintf(stderr, "\rLumo: printing page %u", nPage);
        std::fflush(stderr);
    }
}

BOOL CPrintProgress::PumpMessages()
{
    if (CWindowSystem* pSystem = AfxGetLoadedWindowSystem())
        pSystem->ProcessMessages();
    if (m_pDialog && m_pDialog->WasCancelled())
        m_bCancelled = TRUE;
    return m_bCancelled;
}

BOOL CPrintProgress::KeepWaiting()
{
    ShowDialog();
    // A run that is ending waits no longer.
    return !PumpMessages() && !AfxQuitPending();
}

void CPrintProgress::Finish()
{
    if (m_bFinished)
        return;
    // Finish may be called by the job and again by the destructor; this flag makes the second call
    // do nothing.
    m_bFinished = TRUE;
    if (m_pDialog)
        m_pDialog->Close();
    // The line needs ending only if a page count was written on it.
    if (m_bTerminal && m_nPages > 0) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
}
