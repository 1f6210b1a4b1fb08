/*
 * Finds the handler for a command or window message by walking the message maps from the most
 * derived class to its bases, and runs command handlers. CCmdUI::DoUpdate passes itself through
 * the same routing, so an update handler sets the state directly on it. The id of the running
 * command sits in one static variable, which AfxGetCurrentCommandId reads.
 */
#include "CCmdTarget.h"

#include <cstring>

#include "../system/CFile.h"
#include "MessageBox.h"
#include "../system/Resources.h"

namespace {

UINT& CurrentCommand()
{
    static UINT nID = 0;
    return nID;
}

// Sets the current command for the time a handler runs.
class CurrentCommandScope {
public:
    // Keeps the id it replaces, so a command run from inside another handler gives the outer id
    // back, also when an exception ends it.
    explicit CurrentCommandScope(UINT nID) : m_nPrevious(CurrentCommand()) { CurrentCommand() = nID; }
    ~CurrentCommandScope() { CurrentCommand() = m_nPrevious; }
    CurrentCommandScope(const CurrentCommandScope&) = delete;
    CurrentCommandScope& operator=(const CurrentCommandScope&) = delete;

private:
    UINT m_nPrevious;
};

} // namespace

UINT AfxGetCurrentCommandId()
{
    return CurrentCommand();
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP map{nullptr, {}};
    return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, CCmdUI* pCmdUI, BOOL bQueryOnly)
{
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap; pMap = pMap->pBaseMap) {
        for (const AFX_MSGMAP_ENTRY& entry : pMap->entries) {
            // One id can have two entries, so nCode tells the command's handler from its update
            // handler.
            if (entry.nMessage != WM_COMMAND || entry.nCode != nCode || entry.nID != nID)
                continue;
            if (bQueryOnly)
                return TRUE;
            const CurrentCommandScope scope(nID);
            try {
                entry.pfn(this, nID, reinterpret_cast<LPARAM>(pCmdUI));
            } catch (const CFileException& e) {
                // A file that fails under a command (removed, unreadable)
                // ends that command, not the program.
                AfxMessageBox(AfxLoadString(AFX_IDP_FILE_ERROR) + e.m_strFileName + ": " +
                              std::strerror(static_cast<int>(e.m_lOsError)));
            }
            // A command that ended in a file error still counts as handled, so routing does not go
            // on to another target.
            return TRUE;
        }
    }
    return FALSE;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMessage) const
{
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap; pMap = pMap->pBaseMap)
        for (const AFX_MSGMAP_ENTRY& entry : pMap->entries)
            if (entry.nMessage == nMessage)
                return &entry;
    return nullptr;
}

void CCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn ? TRUE : FALSE;
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
    m_bCheckChanged = TRUE;
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    m_bEnableChanged = FALSE;
    m_bCheckChanged = FALSE;
    if (!pTarget)
        return FALSE;
    if (pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this))
        return TRUE;
    // Without an update handler, a query that runs nothing decides: a CN_COMMAND handler somewhere
    // on the route enables the command, none disables it.
    if (bDisableIfNoHandler && !m_bEnableChanged)
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, nullptr, TRUE));
    return FALSE;
}
