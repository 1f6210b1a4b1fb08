/*
 * Passes one page at a time from its owner to zlib and back. Submit swaps the page in and Take
 * hands out the result, with m_bWork and m_bDone as the signals between owner and thread. Without
 * a thread Submit compresses before it returns, and Take has nothing to wait for.
 */
#include "PdfPageCompressor.h"

#include <utility>

CPdfPageCompressor::CPdfPageCompressor(int nLevel, BOOL bThread) : m_deflater(nLevel), m_nLevel(nLevel)
{
    if (bThread && m_deflater.Ready())
        m_thread = std::thread(&CPdfPageCompressor::Run, this);
}

CPdfPageCompressor::~CPdfPageCompressor()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit = TRUE;
    }
    m_cv.notify_all();
    m_thread.join();
}

void CPdfPageCompressor::Compress()
{
    m_compressed.Clear();
    m_bOk = m_deflater.Reset(m_nLevel) && m_deflater.Deflate(m_page.Data(), m_page.Size(), TRUE, m_compressed);
}

void CPdfPageCompressor::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return m_bWork || m_bQuit; });
        // Tested before any work, so a page still waiting when the owner leaves is dropped.
        if (m_bQuit)
            return;
        m_bWork = FALSE;
        // The owner touches neither buffer until it has seen m_bDone.
        lock.unlock();
        Compress();
        lock.lock();
        m_bDone = TRUE;
        m_cv.notify_all();
    }
}

void CPdfPageCompressor::Submit(CPdfBuffer& content)
{
    if (m_bInFlight)
        return;
    std::swap(m_page, content);
    content.Clear();
    m_bInFlight = TRUE;
    if (!m_thread.joinable()) {
        Compress();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bWork = TRUE;
        // Cleared along with setting m_bWork, or Take would accept the previous page's signal.
        m_bDone = FALSE;
    }
    m_cv.notify_all();
}

const CPdfBuffer* CPdfPageCompressor::Take()
{
    if (!m_bInFlight)
        return nullptr;
    if (m_thread.joinable()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_bDone; });
    }
    // Cleared on failure too, so a second Take returns null at once.
    m_bInFlight = FALSE;
    if (!m_bOk) {
        m_strFailure = m_deflater.Failure();
        return nullptr;
    }
    return &m_compressed;
}

size_t CPdfPageCompressor::HeldBytes() const
{
    return m_bInFlight ? m_page.Size() : 0;
}
