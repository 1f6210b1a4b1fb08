// The bytes of a line-printer text that are not characters, and the masks
// that read a text eight bytes at a time.
#pragma once

#include <cstdint>

#include "../platform/system/Types.h"

namespace TextBytes {

constexpr BYTE BS = 0x08;
constexpr BYTE TAB = 0x09;
constexpr BYTE LF = 0x0A;
constexpr BYTE FF = 0x0C;
constexpr BYTE CR = 0x0D;
constexpr BYTE SUB = 0x1A;

// The controls that move the typing position, end a line or a page, or end
// the text; every other byte, NUL included, takes a cell.
constexpr bool IsControl(BYTE b)
{
    return b == CR || b == LF || b == FF || b == SUB || b == TAB || b == BS;
}

// A word of eight bytes that are each 1, and one of their high bits.
constexpr std::uint64_t ONES = 0x0101010101010101ULL;
constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;

} // namespace TextBytes
