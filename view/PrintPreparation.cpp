#include "../platform/drawing/CDC.h"
#include "../platform/framework/CPrintInfo.h"
#include "../platform/framework/CWinApp.h"
#include "../platform/framework/FrameworkIds.h"
#include "../platform/framework/MessageBox.h"
#include "../platform/system/QuitRequest.h"
#include "CartaView.h"

BOOL CCartaView::OnPreparePrinting(CPrintInfo* pInfo)
{
    ReadJobOptions();
    // A run already ending (a wrong word, a form that is not there) starts no job.
    if (AfxQuitPending())
        return FALSE;

    // The form is read again for every job. A job is never printed without
    // the form it names: one that cannot be opened or read ends the run,
    // said, before any page.
    if (!m_strBitmapPath.IsEmpty()) {
        CFile fileBitmap;
        CFileException error;
        if (!fileBitmap.Open(m_strBitmapPath, CFile::modeRead, &error)) {
            m_dib.Clear();
            AfxMessageBox("errore apertura: " + m_strBitmapPath + ": " + error.GetErrorMessage());
            PostQuitMessage(QUIT_FAILURE);
            return FALSE;
        }
        if (!m_dib.ReadBmp(&fileBitmap)) {
            PostQuitMessage(QUIT_FAILURE);
            return FALSE;
        }
    }

    // The text is opened once and stays open.
    const BOOL bOpening = !m_bTextOpen;
    if (!m_bTextOpen) {
        CFileException error;
        const BOOL bOpened = m_fileText.Open(m_strTextPath, CFile::modeRead, &error);
        m_bTextOpen = TRUE;
        if (!bOpened) {
            AfxMessageBox("apertura file fallita: " + m_strTextPath + ": " + error.GetErrorMessage());
            PostQuitMessage(QUIT_FAILURE);
            return FALSE;
        }
    }
    if (!m_fileText.IsOpen())
        return FALSE;
    if (!TrimTextTail()) {
        PostQuitMessage(QUIT_FAILURE);
        return FALSE;
    }
    if (bOpening)
        DeferTextEncoding();
    if (m_nMaxColumns < 1 && m_bAutoPitch)
        ScanLongestLine();

    CWinApp* pApp = AfxGetApp();
    PRINTDLG& pd = pInfo->m_pPD->m_pd;
    if (!pInfo->m_bPreview && !m_bBatch) {
        // The dialog comes before the printer's context: the range it offers
        // follows the sheet of the job before (MAX_LINES before any job).
        TestOnePage(pInfo);
        pd.nFromPage = static_cast<WORD>(pInfo->GetMinPage());
        pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
        if (pApp->DoPrintDialog(pInfo->m_pPD.get()) != IDOK)
            return FALSE;
        if (!pd.hDC)
            return FALSE;
        // The sheet chosen may hold fewer lines: the test again, and a
        // choice of all pages covers all of them.
        if (FitPrinterSheet(pd.hDC)) {
            TestOnePage(pInfo);
            if (!(pd.Flags & PD_PAGENUMS))
                pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
        }
    } else {
        if (pd.hDC) {
            // The shell's print-to made the context: reset it with the job.
            pApp->GetPrinterDeviceDefaults(&pd);
            ResetPrinterDC(pd);
        } else {
            if (!pApp->GetPrinterDeviceDefaults(&pd) && pApp->DoPrintDialog(pInfo->m_pPD.get()) != IDOK)
                return FALSE;
            if (!pd.hDC) {
                ApplyJobToDevMode(pd);
                if (!pInfo->m_pPD->CreatePrinterDC())
                    return FALSE;
            }
        }
        if (!pd.hDC)
            return FALSE;
        FitPrinterSheet(pd.hDC);
        TestOnePage(pInfo);
        // A preview or a batch job covers the whole text.
        pd.nFromPage = static_cast<WORD>(pInfo->GetMinPage());
        pd.nToPage = static_cast<WORD>(pInfo->GetMaxPage());
    }

    m_nToPage = pInfo->GetMaxPage();
    pInfo->m_nNumPreviewPages = pApp->m_nNumPreviewPages;
    pInfo->m_strPageDesc.LoadString(AFX_IDS_PREVIEWPAGEDESC);
    // The job starts at the first page, read afresh (a repaint while the
    // dialog was up may have read it), and its notes start empty.
    m_nPagePos = 0;
    m_nPage = 0;
    m_fileText.Seek(0, CFile::begin);
    ResetJobNotes();
    return TRUE;
}

// One page or more: the number of pages is never counted. The reader is left
// at the start.
void CCartaView::TestOnePage(CPrintInfo* pInfo)
{
    m_nPagePos = 0;
    m_nPage = 0;
    m_fileText.Seek(0, CFile::begin);
    pInfo->SetMaxPage(ReadPage(TRUE) ? CPrintInfo::OPEN_END : 1);
    m_nPagePos = 0;
    m_nPage = 0;
    m_fileText.Seek(0, CFile::begin);
    if (pInfo->GetMinPage() > pInfo->GetMaxPage())
        pInfo->SetMaxPage(pInfo->GetMinPage());
}

// The lines a page holds on the printer's sheet, as the job's grid lays
// them; TRUE when that changed.
BOOL CCartaView::FitPrinterSheet(HDC hPrinter)
{
    CDC dc;
    dc.SetAttribDC(hPrinter);
    const int nLines = FitPageLines(&dc, ComputeCharGrid(&dc));
    dc.ReleaseAttribDC();
    return SetPaperFit(nLines, m_nFitColumns);
}

void CCartaView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    // Whether the job goes on is the painter's decision alone.
    const BOOL bContinue = pInfo ? pInfo->m_bContinuePrinting : FALSE;
    CScrollView::OnPrepareDC(pDC, pInfo);
    if (pInfo) {
        ApplyJobToDevMode(pInfo->m_pPD->m_pd);
        pInfo->m_bContinuePrinting = bContinue;
    }
}

void CCartaView::OnBeginPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/) {}

// The end of a job: what did not fit the paper is said once.
void CCartaView::OnEndPrinting(CDC* /*pDC*/, CPrintInfo* /*pInfo*/)
{
    ShowJobNotes();
}

void CCartaView::OnEndPrintPreview(CDC* pDC, CPrintInfo* pInfo, POINT point, CPreviewView* pView)
{
    CScrollView::OnEndPrintPreview(pDC, pInfo, point, pView);
}
