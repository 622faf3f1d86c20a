/*
 * Finds and decodes the PTS of a PES header at the start of a record's payload. RecordPts filters
 * by record kind and trims the bytes to the record's size, FindPesStart looks for a start code
 * with the record's stream ids, and ReadPesTimestamp checks the header's form and length before
 * PtsAt assembles the 33 bits.
 */
#include "PesHeader.h"

#include <algorithm>

namespace ravelin {
namespace {

// The five bytes of a PTS, marker bits in between.
std::uint64_t PtsAt(std::span<const std::uint8_t> bytes) noexcept
{
    // Marker bits are masked off and each piece shifted into place: 21 00 05 BF 21 gives 65536 +
    // 24448 + 16 = 90000 ticks, one second.
    return (std::uint64_t{bytes[0] & 0x0Eu} << 29)   // bits 32-30
           | (std::uint64_t{bytes[1]} << 22)         // bits 29-22
           | (std::uint64_t{bytes[2] & 0xFEu} << 14) // bits 21-15
           | (std::uint64_t{bytes[3]} << 7)          // bits 14-7
           | (std::uint64_t{bytes[4]} >> 1);         // bits 6-0
}

bool IsStreamId(std::uint8_t id) noexcept
{
    // C0 to EF is one range, audio ids then video ids.
    return (id >= FirstAudioStreamId && id <= LastVideoStreamId) || id == PrivateStream1Id;
}

} // namespace

bool BeginsPesHeader(std::span<const std::uint8_t> bytes, TStreamIds ids) noexcept
{
    return bytes.size() >= 4 && bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0x01 &&
           bytes[3] >= ids.First && bytes[3] <= ids.Last;
}

std::optional<TPesTimestamp> ReadPesTimestamp(std::span<const std::uint8_t> bytes) noexcept
{
    if (bytes.size() < Mpeg1PesHeaderWithPtsBytes || bytes[0] != 0x00 || bytes[1] != 0x00 ||
        bytes[2] != 0x01 || !IsStreamId(bytes[3]))
        return std::nullopt;
    // Bit 7 of byte 6 set means the MPEG-2 form, which needs all 14 bytes and the PTS flag in byte
    // 7; otherwise byte 6 must begin 001, which 0010 and 0011 both match.
    if ((bytes[6] & 0x80) != 0) {
        if (bytes.size() < PesHeaderWithPtsBytes || (bytes[7] & 0x80) == 0)
            return std::nullopt;
        return TPesTimestamp{PtsAt(bytes.subspan(9, 5)), TPesForm::Mpeg2};
    }
    if ((bytes[6] & 0xE0) != 0x20)
        return std::nullopt;
    return TPesTimestamp{PtsAt(bytes.subspan(6, 5)), TPesForm::Mpeg1};
}

std::optional<std::uint64_t> DecodePesPts(std::span<const std::uint8_t> bytes) noexcept
{
    if (const auto read = ReadPesTimestamp(bytes))
        return read->Pts;
    return std::nullopt;
}

std::optional<std::size_t> FindPesStart(const TRecordHeader& header,
                                        std::span<const std::uint8_t> payload) noexcept
{
    const TStreamIds ids = PesStreamIds(header);
    // BeginsPesHeader needs four bytes, so a start code whose four bytes would run past the
    // payload's end is not found.
    for (std::size_t at = 0; at < PesStartSearch && at < payload.size(); ++at)
        if (BeginsPesHeader(payload.subspan(at), ids))
            return at;
    return std::nullopt;
}

std::optional<std::uint64_t> RecordPts(const TRecordHeader& header,
                                       std::span<const std::uint8_t> fromCursor) noexcept
{
    if (!MayCarryPts(header.Type, header.Subtype))
        return std::nullopt;
    const auto payload = fromCursor.first(std::min<std::size_t>(fromCursor.size(), header.Size));
    if (const auto at = FindPesStart(header, payload))
        return DecodePesPts(payload.subspan(*at));
    return std::nullopt;
}

} // namespace ravelin
