#include "CartaDoc.h"

const CRuntimeClass* CCartaDoc::GetThisClass()
{
    static const CRuntimeClass runtimeClass = AfxMakeRuntimeClass<CCartaDoc>("CCartaDoc");
    return &runtimeClass;
}

const CRuntimeClass* CCartaDoc::GetRuntimeClass() const
{
    return GetThisClass();
}

BOOL CCartaDoc::OnOpenDocument(LPCSTR /*lpszPathName*/)
{
    // The view reads the text; the framework's own loading must never run.
    return TRUE;
}
