#pragma once

#include "stream/Chunk.h"

#include <cstdint>
#include <span>

namespace ravelin::generator {

// What a master chunk records of each media chunk of its part.
struct TChunkFacts {
    bool SequenceHeader = false;
    std::uint64_t FirstTime = 0;
};

// The master chunk of a part of partChunks chunks (itself included); media
// holds the facts of the part's media chunks in order. Big-endian: bytes 0-11
// F5 46 7A BD, 2 and the chunk size; 12-14 the part's chunk count; 20-23 the
// bitmap size of a table entry; 28-31 the table's size; the table from 32.
void BuildMasterChunk(std::span<std::uint8_t, ChunkSize> chunk, std::uint64_t partChunks,
                      std::span<const TChunkFacts> media);

} // namespace ravelin::generator
