/*
 * Opens a file into a document, frame and view made from run-time classes. The single-document
 * template keeps one document and one frame and reuses both for later files. What an opening
 * creates stays in local pointers until the file has loaded; only then do the members take it over
 * and the frame get its initial update.
 */
#include "CDocTemplate.h"

#include "CDocument.h"
#include "CFrameWnd.h"
#include "CObject.h"
#include "CView.h"
#include "CWinApp.h"
#include "../system/Resources.h"

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                           const CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    rString = AfxExtractSubString(AfxLoadString(m_nIDResource), index);
    return !rString.IsEmpty();
}

std::unique_ptr<CDocument> CDocTemplate::CreateNewDocument()
{
    return AfxCreateObject<CDocument>(m_pDocClass);
}

std::unique_ptr<CFrameWnd> CDocTemplate::CreateNewFrame(CDocument* pDoc)
{
    std::unique_ptr<CFrameWnd> pFrame = AfxCreateObject<CFrameWnd>(m_pFrameClass);
    if (!pFrame)
        return nullptr;
    CCreateContext context;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewDocTemplate = this;
    // The context travels with WM_CREATE to CFrameWnd::OnCreate, which makes the view and attaches
    // it to pDoc.
    if (!pFrame->LoadFrame(m_nIDResource, 0, nullptr, &context))
        return nullptr;
    return pFrame;
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    CloseAllDocuments();
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    CWinApp* pApp = AfxGetApp();
    if (m_pOnlyDoc && !m_pOnlyDoc->SaveModified())
        return nullptr;
    const bool bCreated = !m_pOnlyDoc;
    std::unique_ptr<CDocument> pNewDoc;
    if (bCreated) {
        pNewDoc = CreateNewDocument();
        if (!pNewDoc)
            return nullptr;
    }
    CDocument* pDoc = bCreated ? pNewDoc.get() : m_pOnlyDoc.get();
    // Declared after pNewDoc, so a failed opening destroys the new frame and its views while the
    // document still exists.
    std::unique_ptr<CFrameWnd> pNewFrame;
    if (!m_pFrame) {
        pNewFrame = CreateNewFrame(pDoc);
        if (!pNewFrame)
            return nullptr;
    }
    CFrameWnd* pFrame = pNewFrame ? pNewFrame.get() : m_pFrame.get();
    if (lpszPathName) {
        // Failure drops only what this call created; a document and frame from before stay with
        // the template.
        if (!pDoc->OnOpenDocument(lpszPathName))
            return nullptr;
        pDoc->SetPathName(lpszPathName);
    } else {
        CString strName;
        GetDocString(strName, fileNewName);
        pDoc->SetTitle(strName.IsEmpty() ? "Untitled" : strName);
    }
    if (pNewDoc)
        m_pOnlyDoc = std::move(pNewDoc);
    if (pNewFrame)
        m_pFrame = std::move(pNewFrame);
    // Must come before InitialUpdateFrame, which takes the application's show command only if the
    // frame is already the main window.
    if (bCreated && pApp && !pApp->m_pMainWnd)
        pApp->m_pMainWnd = pFrame;
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
    return pDoc;
}

void CSingleDocTemplate::CloseAllDocuments()
{
    CWinApp* pApp = AfxGetApp();
    // Cleared first because CFrameWnd::DestroyWindow posts a quit message when the frame is still
    // the main window.
    if (m_pFrame && pApp && pApp->m_pMainWnd == m_pFrame.get())
        pApp->m_pMainWnd = nullptr;
    // The window goes while the frame's own parts still exist.
    if (m_pFrame)
        m_pFrame->DestroyWindow();
    m_pFrame.reset();
    m_pOnlyDoc.reset();
}
