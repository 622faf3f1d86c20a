#include "RecordHeader.h"

#include <algorithm>
#include <cassert>

namespace ravelin {

TRecordHeader DecodeRecordHeader(const TChunk& chunk, std::size_t index) noexcept
{
    assert(index < MaxRecordCount);
    const std::size_t at = RecordHeaderOffset(index);

    TRecordHeader header;
    std::copy_n(chunk.begin() + at, RecordHeaderSize, header.Raw.begin());
    const auto& raw = header.Raw;
    header.Size = (std::uint32_t{raw[0]} << 12)   // size bits 19-12
                  | (std::uint32_t{raw[1]} << 4)  // size bits 11-4
                  | (std::uint32_t{raw[2]} >> 4); // size bits 3-0
    header.Subtype = raw[2] & 0x0F;
    header.Type = raw[3];
    return header;
}

TRecordHeaderBytes EncodeRecordHeader(std::uint32_t size, std::uint8_t subtype, std::uint8_t type,
                                      std::uint64_t timestamp) noexcept
{
    TRecordHeaderBytes raw{};
    raw[0] = static_cast<std::uint8_t>(size >> 12); // size bits 19-12
    raw[1] = static_cast<std::uint8_t>(size >> 4);  // size bits 11-4
    raw[2] =
        static_cast<std::uint8_t>(((size & 0x0F) << 4) | (subtype & 0x0F)); // size 3-0, subtype
    raw[3] = type;
    for (std::size_t i = 0; i < 8; ++i)
        raw[8 + i] = static_cast<std::uint8_t>(timestamp >> (8 * (7 - i))); // big-endian
    return raw;
}

} // namespace ravelin
