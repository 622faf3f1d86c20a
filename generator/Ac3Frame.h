#pragma once

#include "generator/Random.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ravelin::generator {

inline constexpr std::size_t Ac3FrameSize = 1536; // 384 kbit/s at 48 kHz

// A 384 kbit/s stereo AC-3 frame of silence: the first block sends flat
// exponents and a zero SNR offset, which leaves every mantissa without bits;
// the other five blocks reuse it. The rest is auxiliary data (filler). crc1
// closes the first 5/8 of the frame, crc2 the whole.
std::vector<std::uint8_t> SilentAc3Frame(TRandom& random);

} // namespace ravelin::generator
