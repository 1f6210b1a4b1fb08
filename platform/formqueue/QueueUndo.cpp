/*
 * Removes the queue at most once, either when Undo is called for its message or from the
 * destructor, unless Keep was called before.
 */
#include "QueueUndo.h"

#include "Lpadmin.h"
#include "ServerQueue.h"

QueueUndo::~QueueUndo()
{
    if (!m_bKeep)
        Undo();
}

std::string QueueUndo::Undo()
{
    if (m_bDone)
        return {};
    // Set before the removal is tried, so the destructor does not repeat one that failed.
    m_bDone = true;
    if (LookUpQueue(m_strQueue).lookup == QueueLookup::Absent)
        return {};
    const LpadminResult removed = RunLpadmin({"-x", m_strQueue});
    if (!removed.bSucceeded)
        return " (la coda " + m_strQueue + " resta a metà: la toglie lpadmin -x " + m_strQueue + "; " +
               removed.strMessage + ")";
    return " (la coda " + m_strQueue + " è stata tolta)";
}
