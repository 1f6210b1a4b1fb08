// The framework's record of one print job or preview.
#pragma once

#include <memory>

#include "CString.h"
#include "PrintDialog.h"
#include "Types.h"

// Keeps the page range in the data of the print dialog it owns, so dialog and job share one set of
// numbers.
class CPrintInfo {
public:
    CPrintInfo() : m_pPD(std::make_unique<CPrintDialog>(FALSE)) {}

    // Page numbers are cut to 16 bits: 65536 would become 0. The largest value, 0xFFFF, is what
    // CView::OnPrepareDC takes as a job of open length.
    void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = static_cast<WORD>(nMinPage); }
    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(nMaxPage); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
    UINT GetToPage() const { return m_pPD->m_pd.nToPage; }

    std::unique_ptr<CPrintDialog> m_pPD;
    BOOL m_bDirect = FALSE;
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 0;
    CString m_strPageDesc;
};
