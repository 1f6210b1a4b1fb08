// One zlib compressor, kept for many streams: each stream starts afresh
// from Reset, so equal data at equal levels gives equal bytes whichever
// compressor made them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "PdfBuffer.h"
#include "../system/Types.h"

class CPdfDeflater {
public:
    explicit CPdfDeflater(int nLevel);
    ~CPdfDeflater();
    CPdfDeflater(const CPdfDeflater&) = delete;
    CPdfDeflater& operator=(const CPdfDeflater&) = delete;

    // FALSE when zlib could not be set up; Failure() says why.
    BOOL Ready() const { return m_bReady; }
    // Starts a new stream at nLevel.
    BOOL Reset(int nLevel);
    // Compresses nBytes onto the end of out; bLast ends the stream.
    BOOL Deflate(const void* pData, size_t nBytes, BOOL bLast, CPdfBuffer& out);
    // Why the last call failed, in zlib's words when it has them.
    std::string Failure() const;

private:
    std::unique_ptr<struct z_stream_s> m_pZ;
    int m_nLevel;
    BOOL m_bReady = FALSE;
};
