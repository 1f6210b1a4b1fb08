// A wait for the print server as a test drives it: counts its turns and
// gives up at the turn it is told to.
#pragma once

#include <atomic>
#include <thread>

#include "platform/spool/ServerWait.h"

class CountingWait : public CServerWait {
public:
    explicit CountingWait(int nGiveUpAt = 0) : m_nGiveUpAt(nGiveUpAt) {}
    BOOL KeepWaiting() override
    {
        ++nTurns;
        bOnWaitingThread = bOnWaitingThread && std::this_thread::get_id() == m_thread;
        return m_nGiveUpAt == 0 || nTurns < m_nGiveUpAt;
    }

    int nTurns = 0;
    bool bOnWaitingThread = true;

private:
    int m_nGiveUpAt;
    std::thread::id m_thread = std::this_thread::get_id();
};
