/*
 * Hashes a block of bytes to 64 bits in the manner of xxHash64, with all state in local variables.
 * Whole 32-byte stripes feed four lanes that are then merged; what is left goes in by 8-byte
 * words, then by single bytes, before a final mix. There is no 4-byte step as in xxHash64, so
 * results can differ from that standard's.
 */
#include "ByteFingerprint.h"

#include <bit>
#include <cstring>

namespace {

// The xxHash64 primes and rounds: four independent lanes keep the
// multiplier busy, the final mixing spreads every input bit.
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

std::uint64_t Load64(const BYTE* p)
{
    // Copying allows any alignment. The word is in host byte order, so fingerprints are not
    // comparable between hosts of different endianness.
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t Round(std::uint64_t acc, std::uint64_t input)
{
    acc += input * kPrime2;
    acc = std::rotl(acc, 31);
    return acc * kPrime1;
}

std::uint64_t Merge(std::uint64_t acc, std::uint64_t lane)
{
    acc ^= Round(0, lane);
    return acc * kPrime1 + kPrime4;
}

} // namespace

std::uint64_t AfxFingerprint(const BYTE* p, size_t n)
{
    const BYTE* const pEnd = p + n;
    std::uint64_t h;
    if (n >= 32) {
        std::uint64_t v1 = kPrime1 + kPrime2, v2 = kPrime2, v3 = 0, v4 = 0 - kPrime1;
        // With 77 bytes this runs twice and leaves 13: one word and five single bytes for the
        // loops below.
        for (; pEnd - p >= 32; p += 32) {
            v1 = Round(v1, Load64(p));
            v2 = Round(v2, Load64(p + 8));
            v3 = Round(v3, Load64(p + 16));
            v4 = Round(v4, Load64(p + 24));
        }
        h = std::rotl(v1, 1) + std::rotl(v2, 7) + std::rotl(v3, 12) + std::rotl(v4, 18);
        h = Merge(Merge(Merge(Merge(h, v1), v2), v3), v4);
    } else {
        h = kPrime5;
    }
    h += static_cast<std::uint64_t>(n);
    for (; pEnd - p >= 8; p += 8)
        h = std::rotl(h ^ Round(0, Load64(p)), 27) * kPrime1 + kPrime4;
    for (; p < pEnd; ++p)
        h = std::rotl(h ^ (*p * kPrime5), 11) * kPrime1;
    // Each of these steps can be reversed, so two different values of h stay different.
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}
