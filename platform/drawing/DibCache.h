// The last bitmap decoded, kept while the same bytes keep coming: the pages
// and the repaints of a view decode their form once, not each time.
#pragma once

#include <cstddef>
#include <memory>

#include "DibDecoder.h"
#include "../system/Types.h"

// The decoded form of this info block and these image bytes (as
// AfxDecodeDib takes them), or null when they cannot be decoded. The bytes
// themselves are the key, the info block compared with a copy kept of it and
// the image by its fingerprint, so a new bitmap in a buffer at an old address
// is decoded anew; or, when their owner gives them an id (as DIBSOURCE says),
// the id, and then they are not read again. Calls with the same bytes give
// the same object for as long as no other bitmap came in between.
std::shared_ptr<const DECODEDDIB> AfxDecodedDibFor(const BYTE* pInfo, size_t cbInfo, const BYTE* pBits,
                                                   size_t cbBits, ULONGLONG nBitsId = 0);
