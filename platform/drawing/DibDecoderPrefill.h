// The decoder with the byte its rows hold before any pixel is written, for
// the tests and the fuzzer: the same bitmap decoded with two different bytes
// must give the same picture, as no pixel is left unwritten. The product
// calls AfxDecodeDib, whose rows start as 0.
#pragma once

#include "DibDecoder.h"

BOOL AfxDecodeDibWithPrefill(const BYTE* pInfo, size_t cbInfo, const BYTE* pBits, size_t cbBits, BYTE prefill,
                             DECODEDDIB& out);
