/*
 * Packs a size, subtype, type and timestamp into the 16 raw bytes of a record table entry, the
 * layout DecodeRecordHeader reads back.
 */
#include "RecordHeader.h"

namespace ravelin {

TRecordHeaderBytes EncodeRecordHeader(std::uint32_t size, std::uint8_t subtype, std::uint8_t type,
                                      std::uint64_t timestamp) noexcept
{
    // Zeroed so that bytes 4-7 stay zero.
    TRecordHeaderBytes raw{};
    raw[0] = static_cast<std::uint8_t>(size >> 12); // size bits 19-12
    raw[1] = static_cast<std::uint8_t>(size >> 4);  // size bits 11-4
    raw[2] =
        static_cast<std::uint8_t>(((size & 0x0F) << 4) | (subtype & 0x0F)); // size 3-0, subtype
    raw[3] = type;
    // Byte 8 takes timestamp bits 63-56, and byte 15 takes bits 7-0.
    for (std::size_t i = 0; i < 8; ++i)
        raw[8 + i] = static_cast<std::uint8_t>(timestamp >> (8 * (7 - i))); // big-endian
    return raw;
}

} // namespace ravelin
