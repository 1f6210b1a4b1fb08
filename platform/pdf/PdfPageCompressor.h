// Compresses one page's content while the next page is drawn: on a thread
// of its own when the process may use a second processor, else at once on
// the caller's. Either way the bytes are the same, since every page is a
// stream of its own, started afresh at one level.
//
// The owner hands a page over with Submit and takes the result with Take
// before handing over the next: one page is in flight at most, so memory
// stays at two pages' content and one page compressed.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "PdfBuffer.h"
#include "PdfDeflate.h"
#include "../system/Types.h"

class CPdfPageCompressor {
public:
    // bThread: whether to compress on a thread of its own.
    CPdfPageCompressor(int nLevel, BOOL bThread);
    ~CPdfPageCompressor();
    CPdfPageCompressor(const CPdfPageCompressor&) = delete;
    CPdfPageCompressor& operator=(const CPdfPageCompressor&) = delete;

    // Starts compressing the page in content, which is swapped for an empty
    // buffer. Only when nothing is in flight.
    void Submit(CPdfBuffer& content);
    // Waits for the page in flight. Its compressed bytes, valid until the
    // next Submit; null, with Failure() telling why, when zlib failed.
    const CPdfBuffer* Take();
    std::string Failure() const { return m_strFailure; }
    // Bytes held for the page in flight.
    size_t HeldBytes() const;

private:
    void Compress();
    void Run();

    CPdfDeflater m_deflater;
    const int m_nLevel;
    CPdfBuffer m_page;       // the page submitted
    CPdfBuffer m_compressed; // what it became
    BOOL m_bInFlight = FALSE;
    BOOL m_bOk = FALSE;
    std::string m_strFailure;

    // Shared with the thread, under m_mutex: a page to compress, a page
    // compressed, the owner leaving.
    std::mutex m_mutex;
    std::condition_variable m_cv;
    BOOL m_bWork = FALSE;
    BOOL m_bDone = FALSE;
    BOOL m_bQuit = FALSE;
    std::thread m_thread;
};
