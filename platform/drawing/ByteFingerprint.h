// A 64-bit fingerprint of a block of bytes, to know a bitmap again without
// keeping a copy of it: a form of a hundred megabytes is compared with the
// one drawn before by its fingerprint, not byte for byte against a copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../system/Types.h"

// Equal bytes give equal fingerprints; any change gives another one but for
// a chance of one in 2^64. Reads about as fast as memory can be read.
std::uint64_t AfxFingerprint(const BYTE* p, size_t n);
