/*
 * Feeds data through one zlib stream and writes the compressed bytes straight into the output
 * buffer's reserved room. A stream may take several Deflate calls, the last one ending it; Reset
 * must come before the next stream.
 */
#include "PdfDeflate.h"

#include <zlib.h>

CPdfDeflater::CPdfDeflater(int nLevel) : m_pZ(std::make_unique<z_stream>()), m_nLevel(nLevel)
{
    m_bReady = deflateInit(m_pZ.get(), nLevel) == Z_OK;
}

CPdfDeflater::~CPdfDeflater()
{
    if (m_bReady)
        deflateEnd(m_pZ.get());
}

BOOL CPdfDeflater::Reset(int nLevel)
{
    if (!m_bReady || deflateReset(m_pZ.get()) != Z_OK)
        return FALSE;
    if (nLevel != m_nLevel) {
        // Right after the reset no input has been compressed, so changing the level has nothing to
        // flush.
        if (deflateParams(m_pZ.get(), nLevel, Z_DEFAULT_STRATEGY) != Z_OK)
            return FALSE;
        m_nLevel = nLevel;
    }
    return TRUE;
}

BOOL CPdfDeflater::Deflate(const void* pData, size_t nBytes, BOOL bLast, CPdfBuffer& out)
{
    z_stream& z = *m_pZ;
    const Bytef* pIn = static_cast<const Bytef*>(pData);
    do {
        // zlib counts input in a uInt, so larger data goes in pieces of 1 GiB.
        const uInt nChunk = static_cast<uInt>(nBytes < (1u << 30) ? nBytes : (1u << 30));
        z.next_in = const_cast<Bytef*>(pIn);
        z.avail_in = nChunk;
        pIn += nChunk;
        nBytes -= nChunk;
        // Only the final piece finishes the stream; an empty last call still gets here and writes
        // the ending.
        const int nFlush = bLast && !nBytes ? Z_FINISH : Z_NO_FLUSH;
        do {
            const size_t nRoom = deflateBound(&z, z.avail_in) + 64;
            char* pOut = out.Reserve(nRoom);
            z.next_out = reinterpret_cast<Bytef*>(pOut);
            z.avail_out = static_cast<uInt>(nRoom);
            // Z_BUF_ERROR is no failure here: it means the round before had left nothing to do.
            if (deflate(&z, nFlush) == Z_STREAM_ERROR)
                return FALSE;
            out.Commit(pOut + (nRoom - z.avail_out));
        } while (z.avail_out == 0);
    } while (nBytes);
    return TRUE;
}

std::string CPdfDeflater::Failure() const
{
    return std::string("compression failed") + (m_pZ->msg ? std::string(": ") + m_pZ->msg : std::string());
}
