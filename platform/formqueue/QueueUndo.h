// The queue this run made, taken away again unless the run finishes it:
// a failed run leaves no half-made queue behind.
#pragma once

#include <string>

class QueueUndo {
public:
    explicit QueueUndo(std::string strQueue) : m_strQueue(std::move(strQueue)) {}
    ~QueueUndo();
    QueueUndo(const QueueUndo&) = delete;
    QueueUndo& operator=(const QueueUndo&) = delete;

    void Keep() { m_bKeep = true; }
    // Takes the queue away now; what to tell the administrator after the
    // reason the run failed.
    std::string Undo();

private:
    std::string m_strQueue;
    bool m_bKeep = false;
    bool m_bDone = false;
};
