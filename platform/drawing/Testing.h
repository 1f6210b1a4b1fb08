// The drawing library's entries for the tests and the fuzzer, never
// included by the product (the include check refuses it there).
#pragma once

#include <cstddef>

#include "DibDecoder.h"
#include "../system/Types.h"

// The decoder with the byte its rows hold before any pixel is written: the
// same bitmap decoded with two different bytes must give the same picture,
// as no pixel is left unwritten. The product calls AfxDecodeDib, whose rows
// start as 0.
BOOL AfxDecodeDibWithPrefill(const BYTE* pInfo, size_t cbInfo, const BYTE* pBits, size_t cbBits, BYTE prefill,
                             DECODEDDIB& out);
