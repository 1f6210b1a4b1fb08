/*
 * Keeps a document's path, title and views. It does not own the views: AddView and RemoveView
 * change the list and each view's m_pDocument together.
 */
#include "CDocument.h"

#include <algorithm>

#include "CView.h"

CDocument::~CDocument()
{
    // Views may outlive the document, so their pointers back to it are cleared.
    for (CView* pView : m_views)
        pView->m_pDocument = nullptr;
}

const AFX_MSGMAP* CDocument::GetThisMessageMap()
{
    static constexpr AFX_MSGMAP_ENTRY entries[] = {
        MapCommand<&CDocument::OnFileSave>(ID_FILE_SAVE),
        MapCommand<&CDocument::OnFileSaveAs>(ID_FILE_SAVE_AS),
    };
    static const AFX_MSGMAP map{CCmdTarget::GetThisMessageMap(), entries};
    return &map;
}

BOOL CDocument::OnOpenDocument(LPCSTR /*lpszPathName*/)
{
    return TRUE;
}

BOOL CDocument::SaveModified()
{
    // Nothing here is ever saved, so closing never asks.
    return TRUE;
}

void CDocument::SetPathName(LPCSTR lpszPathName)
{
    m_strPathName = lpszPathName;
    const std::string& path = m_strPathName.str();
    const size_t slash = path.find_last_of('/');
    // "/tmp/a.txt" gives the title "a.txt"; a path without a slash is used whole, and one ending
    // in a slash gives an empty title.
    SetTitle(slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1);
}

void CDocument::SetTitle(LPCSTR lpszTitle)
{
    m_strTitle = lpszTitle;
}

void CDocument::AddView(CView* pView)
{
    if (!pView || std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        return;
    m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView* pView)
{
    const auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    pView->m_pDocument = nullptr;
}
