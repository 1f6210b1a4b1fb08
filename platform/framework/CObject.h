// The root of the framework's classes, and run-time class information for the
// classes the framework creates by name (document, frame, view).
#pragma once

#include <memory>

#include "../system/Types.h"

class CObject;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    std::unique_ptr<CObject> (*m_pfnCreateObject)();

    std::unique_ptr<CObject> CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return nullptr; }
};

// The run-time class of a dynamically creatable class T.
template <class T>
CRuntimeClass AfxMakeRuntimeClass(LPCSTR lpszClassName)
{
    return CRuntimeClass{lpszClassName, []() -> std::unique_ptr<CObject> { return std::make_unique<T>(); }};
}

// Creates an object of a run-time class as the type the caller expects; null
// when the class makes something else.
template <class T>
std::unique_ptr<T> AfxCreateObject(const CRuntimeClass* pClass)
{
    if (!pClass)
        return nullptr;
    std::unique_ptr<CObject> object = pClass->CreateObject();
    auto* p = dynamic_cast<T*>(object.get());
    if (!p)
        return nullptr;
    object.release();
    return std::unique_ptr<T>(p);
}
