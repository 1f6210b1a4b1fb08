// The print protocol of a view: the print job's loop and the start and end
// of its print preview.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "../drawing/CDC.h"
#include "CDocument.h"
#include "CFrameWnd.h"
#include "CPrintInfo.h"
#include "CView.h"
#include "CWinApp.h"
#include "CommandLineInfo.h"
#include "../drawing/DeviceBackend.h"
#include "MessageBox.h"
#include "PrintProgress.h"
#include "../spool/ServerWait.h"
#include "../system/QuitRequest.h"
#include "../system/Resources.h"
#include "../system/RunStatus.h"
#include "../system/SystemError.h"
#include "WindowSystem.h"

namespace {

// The document title a job carries: at most 31 characters.
constexpr int MAX_DOC_NAME = 31;

// The system's text for the last error, when there is one.
CString LastErrorText()
{
    if (GetLastError() == ERROR_SUCCESS)
        return CString();
    char szText[300] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), LANG_USER_DEFAULT, szText, sizeof szText,
                   nullptr);
    return szText;
}

// "Could not start print job." with its cause after it, in the same box.
CString StartFailureText(const CString& strReason)
{
    const CString strText = AfxLoadString(AFX_IDP_FAILED_TO_START_PRINT);
    return strReason.IsEmpty() ? strText : strText + " " + strReason;
}

UINT Clamp(UINT nPage, UINT nMin, UINT nMax)
{
    return std::min(std::max(nPage, nMin), nMax);
}

} // namespace

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo)
{
    CWinApp* pApp = AfxGetApp();
    if (!pInfo || !pApp)
        return FALSE;
    PRINTDLGA& pd = pInfo->m_pPD->m_pd;
    if (pInfo->m_bPreview || pInfo->m_bDirect) {
        if (!pd.hDC) {
            if (!pApp->GetPrinterDeviceDefaults(&pd) && pApp->DoPrintDialog(pInfo->m_pPD.get()) != IDOK)
                return FALSE;
            if (!pd.hDC && !pInfo->m_pPD->CreatePrinterDC())
                return FALSE;
        }
        pd.nFromPage = static_cast<WORD>(pInfo->GetMinPage());
        pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
        return TRUE;
    }
    pd.nFromPage = static_cast<WORD>(pInfo->GetMinPage());
    pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
    return pApp->DoPrintDialog(pInfo->m_pPD.get()) == IDOK && pd.hDC != nullptr;
}

void CView::OnFilePrint()
{
    CPrintInfo printInfo;
    CWinApp* pApp = AfxGetApp();
    CString strTitle = GetDocument() ? GetDocument()->GetTitle() : CString();
    if (strTitle.GetLength() > MAX_DOC_NAME)
        strTitle = strTitle.Left(MAX_DOC_NAME);
    // From the job's first wait for the print server (the printer's margins,
    // the job's creation) the window shows the job's progress, whose Cancel
    // gives the wait up; a server that does not answer in time is told of.
    CPrintProgress progress(AfxGetMainWnd(), strTitle);
    std::optional<CServerWaitScope> serverWait;
    if (progress.HasDialog())
        serverWait.emplace(progress);

    if (AfxGetCurrentCommandId() == ID_FILE_PRINT_DIRECT) {
        printInfo.m_bDirect = TRUE;
        // The shell's print-to names the printer, driver and port itself.
        const CCommandLineInfo* pCmdInfo = pApp ? pApp->m_pCmdInfo : nullptr;
        if (pCmdInfo && pCmdInfo->m_nShellCommand == CCommandLineInfo::FilePrintTo) {
            printInfo.m_pPD->m_pd.hDC =
                CreateDCA(pCmdInfo->m_strDriverName, pCmdInfo->m_strPrinterName, pCmdInfo->m_strPortName, nullptr);
            if (!printInfo.m_pPD->m_pd.hDC) {
                progress.Finish();
                AfxMessageBox(StartFailureText(LastErrorText()));
                return;
            }
        }
    }

    const BOOL bFailedBefore = AfxFailureRecorded();
    if (!OnPreparePrinting(&printInfo)) {
        progress.Finish();
        // A job the run was started for and did not print is a failure, and
        // one that nothing has explained yet is said to be one.
        if (printInfo.m_bDirect && !bFailedBefore && !AfxFailureRecorded())
            AfxMessageBox(StartFailureText(LastErrorText()));
        if (printInfo.m_bDirect)
            AfxRecordFailure();
        return;
    }

    CDC dcPrint;
    dcPrint.Attach(printInfo.m_pPD->m_pd.hDC);
    dcPrint.m_bPrinting = TRUE;
    OnBeginPrinting(&dcPrint, &printInfo);

    // A printer that writes files puts the job beside the document.
    const CString strOutput = GetDocument() ? GetDocument()->GetPathName() + ".pdf" : CString();
    DOCINFOA docInfo{};
    docInfo.cbSize = sizeof docInfo;
    docInfo.lpszDocName = strTitle;
    docInfo.lpszOutput = strOutput.IsEmpty() ? nullptr : static_cast<LPCSTR>(strOutput);

    // A run that is already ending starts no job.
    if (AfxQuitPending() || dcPrint.StartDoc(&docInfo) <= 0) {
        const BOOL bQuitting = AfxQuitPending();
        const CString strReason = LastErrorText();
        progress.Finish();
        OnEndPrinting(&dcPrint, &printInfo);
        dcPrint.Detach();
        if (bQuitting) {
            AfxRecordFailure();
        } else if (!progress.IsCancelled()) {
            // The user who cancelled the wait knows why nothing printed.
            AfxMessageBox(StartFailureText(strReason));
        }
        return;
    }

    // An open end (0xFFFF) lets the job go past 65,535 pages, until the view ends it.
    const UINT nLastPage = printInfo.GetLastPage();
    UINT nStartPage = Clamp(printInfo.GetFromPage(), printInfo.GetMinPage(), nLastPage);
    UINT nEndPage = Clamp(CPrintInfo::PageBound(printInfo.GetToPage()), printInfo.GetMinPage(), nLastPage);
    const int nStep = nEndPage >= nStartPage ? 1 : -1;
    nEndPage += nStep;

    BOOL bError = FALSE;
    BOOL bPrinterError = FALSE;
    CString strPrinterError;
    for (printInfo.m_nCurPage = nStartPage; printInfo.m_nCurPage != nEndPage; printInfo.m_nCurPage += nStep) {
        OnPrepareDC(&dcPrint, &printInfo);
        if (!printInfo.m_bContinuePrinting)
            break;
        progress.SetPage(printInfo.m_nCurPage);
        if (dcPrint.StartPage() <= 0) {
            bError = bPrinterError = TRUE;
            strPrinterError = LastErrorText();
            break;
        }
        OnPrepareDC(&dcPrint, &printInfo);
        OnPrint(&dcPrint, &printInfo);
        if (dcPrint.EndPage() <= 0) {
            bError = bPrinterError = TRUE;
            strPrinterError = LastErrorText();
            break;
        }
        // As between the pages of a real job: messages run, and a quit
        // request or the user's Cancel abandons the job.
        if (progress.PumpMessages() || AfxQuitPending()) {
            bError = TRUE;
            break;
        }
    }
    if (!bError && dcPrint.EndDoc() <= 0) {
        bError = TRUE;
        // A quit request that stopped the job's end abandoned it, as one
        // between pages does: nothing to tell.
        bPrinterError = !AfxQuitPending();
        strPrinterError = LastErrorText();
    }
    // A batch job is told as lp tells it: where it went.
    if (!bError && printInfo.m_bDirect)
        if (const DeviceContext* pDevice = AfxFindDC(dcPrint.m_hDC); pDevice && !pDevice->Receipt().empty())
            std::fprintf(stderr, "%s\n", pDevice->Receipt().c_str());
    if (bError)
        dcPrint.AbortDoc();
    progress.Finish();
    OnEndPrinting(&dcPrint, &printInfo);
    dcPrint.Detach();

    if (bPrinterError)
        AfxMessageBox(strPrinterError.IsEmpty() ? AfxLoadString(AFX_IDP_FAILED_TO_START_PRINT) : strPrinterError);
    else if (bError && !progress.IsCancelled())
        AfxRecordFailure();
}

void CView::OnFilePrintPreview()
{
    if (CWindowSystem* pSystem = AfxGetWindowSystem())
        pSystem->ShowPreview(*this);
}

void CView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT /*point*/, CPreviewView* /*pView*/)
{
    // The preview asks the view it prints: this one.
    OnEndPrinting(pDC, pInfo);
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetPreviewMode(nullptr);
}
