// Document templates: the document, frame and view classes that open a file
// together, under one resource number (title, menu, accelerators, icon).
#pragma once

#include <memory>

#include "CCmdTarget.h"
#include "../system/CString.h"

class CDocument;
class CFrameWnd;
struct CRuntimeClass;

class CDocTemplate : public CCmdTarget {
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };

    CDocTemplate(UINT nIDResource, const CRuntimeClass* pDocClass, const CRuntimeClass* pFrameClass,
                 const CRuntimeClass* pViewClass);
    ~CDocTemplate() override;

    // Opens the file into a document with its frame and view; null when
    // the document cannot be made or does not open.
    virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    // Closes the documents and their windows.
    virtual void CloseAllDocuments() = 0;
    BOOL GetDocString(CString& rString, DocStringIndex index) const;

    UINT m_nIDResource;

protected:
    std::unique_ptr<CDocument> CreateNewDocument();
    std::unique_ptr<CFrameWnd> CreateNewFrame(CDocument* pDoc);

    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pFrameClass;
    const CRuntimeClass* m_pViewClass;
};

// One document at a time, in one frame.
class CSingleDocTemplate : public CDocTemplate {
public:
    using CDocTemplate::CDocTemplate;
    ~CSingleDocTemplate() override;

    CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    void CloseAllDocuments() override;
    CFrameWnd* GetFrame() const { return m_pFrame.get(); }

private:
    // The frame (with its views) goes before the document its views show.
    std::unique_ptr<CDocument> m_pOnlyDoc;
    std::unique_ptr<CFrameWnd> m_pFrame;
};
