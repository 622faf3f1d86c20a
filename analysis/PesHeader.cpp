/*
 * Reads presentation timestamps from the PES headers that begin audio and video payloads.
 * RecordPts clips the bytes to the record's payload size. DecodePesPts checks the start code, the
 * stream id range and the PTS flag, then assembles the 33-bit value from five bytes.
 */
#include "PesHeader.h"

#include <algorithm>

namespace ravelin {

bool BeginsPesHeader(std::span<const std::uint8_t> bytes, std::uint8_t firstId,
                     std::uint8_t lastId) noexcept
{
    return bytes.size() >= 4 && bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0x01 &&
           bytes[3] >= firstId && bytes[3] <= lastId;
}

std::optional<std::uint64_t> DecodePesPts(std::span<const std::uint8_t> bytes) noexcept
{
    // The id range C0 to EF spans both audio and video ids, because they are contiguous.
    if (bytes.size() < PesHeaderWithPtsBytes ||
        !BeginsPesHeader(bytes, FirstAudioStreamId, LastVideoStreamId) || (bytes[7] & 0x80) == 0)
        return std::nullopt;
    // The masks drop each marker bit, and the shifts lay the 3 + 8 + 7 + 8 + 7 remaining bits side
    // by side.
    return (std::uint64_t{bytes[9] & 0x0Eu} << 29)    // bits 32-30
           | (std::uint64_t{bytes[10]} << 22)         // bits 29-22
           | (std::uint64_t{bytes[11] & 0xFEu} << 14) // bits 21-15
           | (std::uint64_t{bytes[12]} << 7)          // bits 14-7
           | (std::uint64_t{bytes[13]} >> 1);         // bits 6-0
}

std::optional<std::uint64_t> RecordPts(const TRecordHeader& header,
                                       std::span<const std::uint8_t> fromCursor) noexcept
{
    if (!IsAudioOrVideo(header.Type))
        return std::nullopt;
    // Clipping to the payload size makes a header that the payload's end cuts short yield no PTS.
    return DecodePesPts(fromCursor.first(std::min<std::size_t>(fromCursor.size(), header.Size)));
}

} // namespace ravelin
