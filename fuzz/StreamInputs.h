#pragma once

// How the stream targets read their inputs: a few leading bytes choose what
// to do, the rest is the stream. All-zero leading bytes mean the fullest
// work (every record listed, the real payload cursor, whole chunks), so a
// generated stream behind zeros is a seed that reaches the whole listing.
// The seed writer frames its seeds with these same functions.

#include "display/DisplaySettings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ravelin::fuzz {

// The Display run target: 2 bytes of settings, then the stream file.
//   byte 0, bits 0-3: audio, video, other and line breaks switched OFF when set
//   byte 0, bits 4-7: the size expression (0 is "*")
//   byte 1, bits 0-1: the offset, 0, -1, 1 or 2
//   byte 1, bits 2-4: 7 minus the count
inline constexpr std::size_t DisplayRunHeaderSize = 2;
using TDisplayRunHeader = std::array<std::uint8_t, DisplayRunHeaderSize>;

inline constexpr TDisplayRunHeader ListEverything{0x00, 0x00};
// Every switch off, line breaks too: the run shows chunks but lists no line.
inline constexpr TDisplayRunHeader ListNothing{0x0F, 0x00};

// Settings from the header; the file name is left empty.
TDisplaySettings DisplayRunSettings(const TDisplayRunHeader& header);

// The record-line target: 8 bytes, then chunks.
//   bytes 0-3: added to the payload cursor of each chunk's first record
//              (signed, little-endian)
//   bytes 4-7: how many bytes of each chunk the file did not deliver, modulo
//              131073 (little-endian)
inline constexpr std::size_t RecordLineHeaderSize = 8;

struct TRecordLineFrame {
    std::int64_t CursorShift = 0;
    std::size_t Delivered = 0;
};
TRecordLineFrame RecordLineFrame(std::span<const std::uint8_t, RecordLineHeaderSize> header);

// header followed by stream.
std::vector<std::uint8_t> Framed(std::span<const std::uint8_t> header,
                                 std::span<const std::uint8_t> stream);

} // namespace ravelin::fuzz
