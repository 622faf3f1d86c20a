#include "RecordHeader.h"

#include <algorithm>
#include <cassert>

namespace ravelin {

TRecordHeader DecodeRecordHeader(const TChunk& chunk, std::size_t index) noexcept
{
    assert(index < MaxRecordCount);
    const std::size_t at = RecordTableOffset + RecordHeaderSize * index;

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

} // namespace ravelin
