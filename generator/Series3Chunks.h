#pragma once

#include "generator/Random.h"
#include "stream/Chunk.h"

#include <cstdint>
#include <span>

namespace ravelin::generator {

// The Series 3 layout: a master chunk whose bytes 4-7 are 3, and chunks that
// hold no record table but records of a 32-bit big-endian word
// (size << 12 | type), a 32-bit fragment count and that many (offset, size)
// pairs; type 1 records point at MPEG transport-stream packets (188 bytes,
// beginning 0x47) inside the chunk. What these chunks carry is filler; they
// are for tools that recognise the layout, not for players.
void BuildSeries3Master(std::span<std::uint8_t, ChunkSize> chunk, std::uint64_t chunks);
void BuildSeries3Chunk(std::span<std::uint8_t, ChunkSize> chunk, TRandom& random);

} // namespace ravelin::generator
