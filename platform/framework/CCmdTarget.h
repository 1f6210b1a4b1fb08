// Objects that receive commands through their message maps, and the state of
// one command (enabled, checked) that update handlers set.
#pragma once

#include "CObject.h"
#include "MessageMap.h"

class CCmdTarget : public CObject {
public:
    // Looks the command up in this object's map chain. With nCode
    // CN_UPDATE_COMMAND_UI, pCmdUI is handed to the update handler. With
    // bQueryOnly, nothing is called: the result says whether a handler exists.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, BOOL bQueryOnly = FALSE);

    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }

protected:
    // The handler for a window message in this object's map chain, or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage) const;
};

// The command being carried out now (its id and notification code), as the
// handler that runs it may ask.
UINT AfxGetCurrentCommandId();

class CCmdUI {
public:
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);

    // Asks pTarget's routing for this command's state. Without an update
    // handler, a command no handler carries out is disabled.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler = TRUE);

    UINT m_nID = 0;
    BOOL m_bEnabled = TRUE;
    int m_nCheck = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bCheckChanged = FALSE;
};
