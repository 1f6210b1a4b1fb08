// Message maps: static tables that tie command ids and window messages to
// member functions. Each class's map names its base class's map, and a
// lookup walks from the most derived class to the root.
#pragma once

#include <span>

#include "FrameworkIds.h"
#include "../system/Types.h"

class CCmdTarget;
class CCmdUI;
struct CREATESTRUCT;

using LRESULT = std::intptr_t;
using AFX_PMSG = LRESULT (*)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // WM_COMMAND for commands, else the window message
    int nCode;     // CN_COMMAND or CN_UPDATE_COMMAND_UI for commands
    UINT nID;      // the command id; 0 for window messages
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* pBaseMap;
    std::span<const AFX_MSGMAP_ENTRY> entries;
};

namespace afx_detail {

template <class T>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};

template <auto pfn>
using ClassOf = typename MemberOf<decltype(pfn)>::Class;

template <auto pfn>
LRESULT CallCommand(CCmdTarget* p, WPARAM, LPARAM)
{
    (static_cast<ClassOf<pfn>*>(p)->*pfn)();
    return 0;
}

template <auto pfn>
LRESULT CallUpdate(CCmdTarget* p, WPARAM, LPARAM lParam)
{
    (static_cast<ClassOf<pfn>*>(p)->*pfn)(reinterpret_cast<CCmdUI*>(lParam));
    return 0;
}

template <auto pfn>
LRESULT CallCreate(CCmdTarget* p, WPARAM, LPARAM lParam)
{
    return (static_cast<ClassOf<pfn>*>(p)->*pfn)(reinterpret_cast<CREATESTRUCT*>(lParam));
}

} // namespace afx_detail

// A command handler: void Handler().
template <auto pfn>
constexpr AFX_MSGMAP_ENTRY MapCommand(UINT nID)
{
    return {WM_COMMAND, CN_COMMAND, nID, &afx_detail::CallCommand<pfn>};
}

// An update handler: void Handler(CCmdUI*).
template <auto pfn>
constexpr AFX_MSGMAP_ENTRY MapUpdateUI(UINT nID)
{
    return {WM_COMMAND, CN_UPDATE_COMMAND_UI, nID, &afx_detail::CallUpdate<pfn>};
}

// WM_CREATE: int Handler(CREATESTRUCT*).
template <auto pfn>
constexpr AFX_MSGMAP_ENTRY MapWmCreate()
{
    return {WM_CREATE, 0, 0, &afx_detail::CallCreate<pfn>};
}

// WM_CLOSE: void Handler().
template <auto pfn>
constexpr AFX_MSGMAP_ENTRY MapWmClose()
{
    return {WM_CLOSE, 0, 0, &afx_detail::CallCommand<pfn>};
}
