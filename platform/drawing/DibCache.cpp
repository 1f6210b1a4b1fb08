#include "DibCache.h"

#include "ByteFingerprint.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

bool SameBytes(const std::vector<BYTE>& kept, const BYTE* p, size_t n)
{
    return kept.size() == n && (n == 0 || std::memcmp(kept.data(), p, n) == 0);
}

struct Entry {
    bool bFilled = false;
    std::vector<BYTE> info;
    // The image bytes are known by their length and fingerprint: a copy of
    // them would double what a large form takes.
    size_t cbBits = 0;
    std::uint64_t nBitsPrint = 0;
    ULONGLONG nBitsId = 0; // the owner's id of the bytes; 0: none given
    std::shared_ptr<const DECODEDDIB> decoded; // null: those bytes could not be decoded
};

} // namespace

std::shared_ptr<const DECODEDDIB> AfxDecodedDibFor(const BYTE* pInfo, size_t cbInfo, const BYTE* pBits,
                                                   size_t cbBits, ULONGLONG nBitsId)
{
    static std::mutex mutex;
    static Entry entry;
    if ((!pInfo && cbInfo != 0) || (!pBits && cbBits != 0))
        return nullptr;

    const std::lock_guard<std::mutex> lock(mutex);
    if (entry.bFilled && nBitsId != 0 && entry.nBitsId == nBitsId)
        return entry.decoded;
    const std::uint64_t nBitsPrint = AfxFingerprint(pBits, cbBits);
    if (entry.bFilled && SameBytes(entry.info, pInfo, cbInfo) && entry.cbBits == cbBits &&
        entry.nBitsPrint == nBitsPrint) {
        entry.nBitsId = nBitsId;
        return entry.decoded;
    }

    // The old entry goes first: the cache never holds two pictures.
    entry = Entry{};
    try {
        auto decoded = std::make_shared<DECODEDDIB>();
        const bool bDecoded = AfxDecodeDib(pInfo, cbInfo, pBits, cbBits, *decoded);
        entry.info.assign(pInfo, pInfo + cbInfo);
        entry.cbBits = cbBits;
        entry.nBitsPrint = nBitsPrint;
        entry.nBitsId = nBitsId;
        if (bDecoded)
            entry.decoded = std::move(decoded);
        entry.bFilled = true;
    } catch (const std::bad_alloc&) {
        entry = Entry{};
    }
    return entry.decoded;
}
