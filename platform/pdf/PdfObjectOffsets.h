// Where each object of a PDF starts in the file, by object number, for the
// cross-reference table. A long report has two objects a page, so each
// offset takes five bytes (the table's ten digits stay far below 2^40), and
// they are kept in a deque: growing never copies what is held, so the peak
// is what is held.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

class CPdfObjectOffsets {
public:
    // The most an offset can be.
    static constexpr std::uint64_t MAX_OFFSET = (std::uint64_t{1} << 40) - 1;

    // A new object, where it starts not known yet (0); its number. The first
    // is 0, which a PDF keeps free.
    int Add()
    {
        m_offsets.emplace_back();
        return static_cast<int>(m_offsets.size() - 1);
    }
    // Objects added, 0 included.
    int Count() const { return static_cast<int>(m_offsets.size()); }

    // offset: at most MAX_OFFSET.
    void Set(int nObject, std::uint64_t offset)
    {
        Packed& packed = m_offsets[static_cast<size_t>(nObject)];
        for (size_t i = 0; i < packed.size(); ++i, offset >>= 8)
            packed[i] = static_cast<std::uint8_t>(offset);
    }
    std::uint64_t Get(int nObject) const
    {
        const Packed& packed = m_offsets[static_cast<size_t>(nObject)];
        std::uint64_t offset = 0;
        for (size_t i = packed.size(); i-- > 0;)
            offset = (offset << 8) | packed[i];
        return offset;
    }

private:
    using Packed = std::array<std::uint8_t, 5>; // least significant byte first
    std::deque<Packed> m_offsets;
};
