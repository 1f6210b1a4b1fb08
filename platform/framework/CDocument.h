// The document of the document/view framework: the file a window shows, its
// path and title, and the views that show it.
#pragma once

#include <vector>

#include "CCmdTarget.h"
#include "../system/CString.h"

class CView;

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override;

    // Loads the file. The framework's own loading reads nothing here:
    // applications say what opening means.
    virtual BOOL OnOpenDocument(LPCSTR lpszPathName);
    // Asked before the document closes; TRUE lets it close.
    virtual BOOL SaveModified();

    // Keeps the path and titles the document with the file's name.
    virtual void SetPathName(LPCSTR lpszPathName);
    const CString& GetPathName() const { return m_strPathName; }
    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCSTR lpszTitle);

    void AddView(CView* pView);
    void RemoveView(CView* pView);

    // File commands: documents here are never written.
    void OnFileSave() {}
    void OnFileSaveAs() {}

    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }

private:
    CString m_strPathName;
    CString m_strTitle;
    std::vector<CView*> m_views;
};
