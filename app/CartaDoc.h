// The document: the framework's record of the text file, which it never reads.
#pragma once

#include "../platform/framework/CDocument.h"

class CCartaDoc : public CDocument {
public:
    static const CRuntimeClass* GetThisClass();
    const CRuntimeClass* GetRuntimeClass() const override;

    // Accepts any file start-up accepts, without reading it.
    BOOL OnOpenDocument(LPCSTR lpszPathName) override;
};
