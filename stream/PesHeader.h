#pragma once

#include "stream/RecordHeader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ravelin {

// An MPEG PES header, as audio and video payloads may begin with one, in
// its MPEG-2 form:
//
//   byte  content
//   0-2   00 00 01 (start code prefix)
//   3     stream id: C0-DF MPEG audio, E0-EF video, BD private stream 1
//         (AC-3 on DirecTV recorders)
//   4-5   packet length
//   6     flags, 10xx xxxx
//   7     bits 7-6: 10 a PTS follows, 11 a PTS and a DTS
//   8     header data length
//   9     PTS bits 32-30 in bits 3-1 (marker bit 0)
//   10    PTS bits 29-22
//   11    PTS bits 21-15 in bits 7-1 (marker bit 0)
//   12    PTS bits 14-7
//   13    PTS bits 6-0 in bits 7-1 (marker bit 0)
//
// or its MPEG-1 form, which DirecTV recorders write for MPEG audio: the
// five PTS bytes at byte 6 directly, the first of them 0010xxx1 (0011 with
// a DTS behind it). Bit 7 of byte 6 tells the forms apart.
inline constexpr std::size_t PesHeaderWithPtsBytes = 14;
inline constexpr std::size_t Mpeg1PesHeaderWithPtsBytes = 11;
// A PTS counts ticks of a 90 kHz clock.
inline constexpr std::uint64_t PtsTicksPerSecond = 90'000;
// Whole milliseconds of a span of ticks, cut down.
constexpr std::uint64_t PtsMilliseconds(std::uint64_t ticks) noexcept
{
    return ticks / (PtsTicksPerSecond / 1000);
}
inline constexpr std::uint8_t FirstAudioStreamId = 0xC0;
inline constexpr std::uint8_t LastAudioStreamId = 0xDF;
inline constexpr std::uint8_t FirstVideoStreamId = 0xE0;
inline constexpr std::uint8_t LastVideoStreamId = 0xEF;
inline constexpr std::uint8_t PrivateStream1Id = 0xBD;
// A PES header may start at any of an audio or video payload's first five
// bytes, as the demuxers that play these streams look for it.
inline constexpr std::size_t PesStartSearch = 5;
// The bytes that hold a PES header's start code wherever it may start.
inline constexpr std::size_t PesStartBytes = PesStartSearch - 1 + 4;

struct TStreamIds {
    std::uint8_t First;
    std::uint8_t Last;
};

// The stream ids a PES header in the record's payload has: E0-EF for video,
// BD for AC-3 audio (subtype 0x9), C0-DF for other audio.
constexpr TStreamIds PesStreamIds(const TRecordHeader& header) noexcept
{
    if (header.Type == VideoType)
        return {FirstVideoStreamId, LastVideoStreamId};
    if (header.Subtype == Ac3Subtype)
        return {PrivateStream1Id, PrivateStream1Id};
    return {FirstAudioStreamId, LastAudioStreamId};
}

// Whether bytes begin with 00 00 01 and a stream id in ids.
bool BeginsPesHeader(std::span<const std::uint8_t> bytes, TStreamIds ids) noexcept;

enum class TPesForm : std::uint8_t { Mpeg2, Mpeg1 };

struct TPesTimestamp {
    std::uint64_t Pts = 0; // 33 bits, in 90 kHz ticks
    TPesForm Form = TPesForm::Mpeg2;
};

// The PTS of the PES header that bytes begin with, and the form it was read
// in: an audio, video or private stream 1 id, then the MPEG-2 form with its
// PTS flag set and all 14 bytes there, or the MPEG-1 form with all 11.
std::optional<TPesTimestamp> ReadPesTimestamp(std::span<const std::uint8_t> bytes) noexcept;
std::optional<std::uint64_t> DecodePesPts(std::span<const std::uint8_t> bytes) noexcept;

// Where the record's PES header starts in its payload: the first of the
// payload's first PesStartSearch bytes at which 00 00 01 and one of the
// record's stream ids (PesStreamIds) stand. payload holds the payload's
// bytes, as many as the record's size and the delivered chunk hold.
std::optional<std::size_t> FindPesStart(const TRecordHeader& header,
                                        std::span<const std::uint8_t> payload) noexcept;

// The PTS of an audio or video record whose payload may carry one
// (MayCarryPts) and holds a PES header at one of its first five bytes
// (FindPesStart) that lies whole in the payload, as its size tells, and in
// the bytes the file delivered. fromCursor holds the chunk's delivered bytes
// from the payload's start on. Other records have none.
std::optional<std::uint64_t> RecordPts(const TRecordHeader& header,
                                       std::span<const std::uint8_t> fromCursor) noexcept;

} // namespace ravelin
