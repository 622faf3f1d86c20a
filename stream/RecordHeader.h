#pragma once

#include "stream/Chunk.h"
#include "stream/RecordTypes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ravelin {

using TRecordHeaderBytes = std::array<std::uint8_t, RecordHeaderSize>;

// One entry of the record table, 16 bytes:
//
//   byte  bits  field
//   0     7-0   size, bits 19-12
//   1     7-0   size, bits 11-4
//   2     7-4   size, bits 3-0
//   2     3-0   subtype
//   3     7-0   type (stream/RecordTypes.h): 0xC0 audio, 0xE0 video, ...
//   4-7         not interpreted; shown raw
//   8-15        a big-endian timestamp in nanoseconds, on every record
//
// The size is decoded alike for every type but is a payload length only for
// audio and video; other records' payloads are not located.
struct TRecordHeader {
    TRecordHeaderBytes Raw{};
    std::uint8_t Type = 0;
    std::uint8_t Subtype = 0;
    std::uint32_t Size = 0; // 0 .. 0xFFFFF
};

// A record with bit 7 of byte 0 set carries two data bytes inline and has no
// payload (captions and extended data services); its decoded "size" is
// 0x80000 or more and no length.
constexpr bool IsInlineRecord(const TRecordHeader& header) noexcept
{
    return (header.Raw[0] & 0x80) != 0;
}

// The two inline bytes: the low nibble of byte 0 and the high nibble of byte
// 1 make the first, the low nibble of byte 1 and the high nibble of byte 2
// the second, which is the size's bits 15-8 and 7-0.
constexpr std::array<std::uint8_t, 2> InlineData(const TRecordHeader& header) noexcept
{
    return {static_cast<std::uint8_t>(header.Size >> 8), static_cast<std::uint8_t>(header.Size)};
}

// The bytes a record's payload takes: its size, but none inline.
constexpr std::uint32_t PayloadBytes(const TRecordHeader& header) noexcept
{
    return IsInlineRecord(header) ? 0 : header.Size;
}

// Bytes 8-15, big-endian: nanoseconds.
constexpr std::uint64_t RecordTimestamp(const TRecordHeader& header) noexcept
{
    // One load and a byte swap: a walk takes the timestamp of every record.
    std::array<std::uint8_t, 8> bytes{};
    std::copy_n(header.Raw.begin() + 8, bytes.size(), bytes.begin());
    const auto word = std::bit_cast<std::uint64_t>(bytes);
    static_assert(std::endian::native == std::endian::little ||
                  std::endian::native == std::endian::big);
    return std::endian::native == std::endian::big ? word : __builtin_bswap64(word);
}

// Decodes the header at chunk offset 4 + 16 * index into `header`; index <
// MaxRecordCount. Inline and in place: a walk decodes every header of every
// table, and a header built elsewhere and copied in is read back from
// memory before its stores have landed, which stalls the loop.
inline void DecodeRecordHeader(const TChunk& chunk, std::size_t index,
                               TRecordHeader& header) noexcept
{
    assert(index < MaxRecordCount);
    const std::uint8_t* raw = chunk.data() + RecordHeaderOffset(index);
    std::memcpy(header.Raw.data(), raw, RecordHeaderSize);
    header.Size = (std::uint32_t{raw[0]} << 12)   // size bits 19-12
                  | (std::uint32_t{raw[1]} << 4)  // size bits 11-4
                  | (std::uint32_t{raw[2]} >> 4); // size bits 3-0
    header.Subtype = raw[2] & 0x0F;
    header.Type = raw[3];
}

inline TRecordHeader DecodeRecordHeader(const TChunk& chunk, std::size_t index) noexcept
{
    TRecordHeader header;
    DecodeRecordHeader(chunk, index, header);
    return header;
}

// The header that decodes as this size, subtype and type, with bytes 4-7
// zero and the timestamp in bytes 8-15. Only the 20 bits of a size and the 4
// of a subtype that the table holds are kept.
TRecordHeaderBytes EncodeRecordHeader(std::uint32_t size, std::uint8_t subtype, std::uint8_t type,
                                      std::uint64_t timestamp = 0) noexcept;

} // namespace ravelin
