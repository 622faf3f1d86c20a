#pragma once

#include "stream/RecordHeader.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ravelin {

// An MPEG PES header, as audio and video payloads may begin with one:
//
//   byte  content
//   0-2   00 00 01 (start code prefix)
//   3     stream id: C0-DF audio, E0-EF video
//   4-5   packet length
//   6     flags, 10xx xxxx
//   7     bits 7-6: 10 a PTS follows, 11 a PTS and a DTS
//   8     header data length
//   9     PTS bits 32-30 in bits 3-1 (marker bit 0)
//   10    PTS bits 29-22
//   11    PTS bits 21-15 in bits 7-1 (marker bit 0)
//   12    PTS bits 14-7
//   13    PTS bits 6-0 in bits 7-1 (marker bit 0)
inline constexpr std::size_t PesHeaderWithPtsBytes = 14;
// A PTS counts ticks of a 90 kHz clock.
inline constexpr std::uint64_t PtsTicksPerSecond = 90'000;
inline constexpr std::uint8_t FirstAudioStreamId = 0xC0;
inline constexpr std::uint8_t LastAudioStreamId = 0xDF;
inline constexpr std::uint8_t FirstVideoStreamId = 0xE0;
inline constexpr std::uint8_t LastVideoStreamId = 0xEF;

// Whether bytes begin with 00 00 01 and a stream id in [firstId, lastId].
bool BeginsPesHeader(std::span<const std::uint8_t> bytes, std::uint8_t firstId,
                     std::uint8_t lastId) noexcept;

// The 33-bit PTS, in 90 kHz ticks, of the PES header that bytes begin with:
// an audio or video stream id, the PTS flag set and all 14 bytes there.
std::optional<std::uint64_t> DecodePesPts(std::span<const std::uint8_t> bytes) noexcept;

// The PTS of an audio or video record whose payload begins with a PES header
// that lies whole in the payload, as its size tells, and in the bytes the file
// delivered. fromCursor holds the chunk's delivered bytes from the payload's
// start on (only the first 14 are looked at). Other records have none.
std::optional<std::uint64_t> RecordPts(const TRecordHeader& header,
                                       std::span<const std::uint8_t> fromCursor) noexcept;

} // namespace ravelin
