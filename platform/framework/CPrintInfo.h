// The framework's record of one print job or preview.
#pragma once

#include <cstdint>
#include <memory>

#include "../system/CString.h"
#include "PrintDialog.h"
#include "../system/Types.h"

class CPrintInfo {
public:
    CPrintInfo() : m_pPD(std::make_unique<CPrintDialog>(FALSE)) {}

    void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = static_cast<WORD>(nMaxPage); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
    UINT GetToPage() const { return m_pPD->m_pd.nToPage; }
    // The dialog's page numbers are 16-bit, and its 0xFFFF leaves the end
    // open: then no page number is past the range, 65,536 and on included.
    static constexpr UINT OPEN_END = 0xFFFF;
    static UINT PageBound(UINT nPage) { return nPage == OPEN_END ? UINT32_MAX : nPage; }
    UINT GetLastPage() const { return PageBound(GetMaxPage()); }

    std::unique_ptr<CPrintDialog> m_pPD;
    BOOL m_bDirect = FALSE;
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 0;
    CString m_strPageDesc;
};
