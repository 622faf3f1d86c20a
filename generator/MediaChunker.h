#pragma once

#include "generator/MasterChunk.h"
#include "generator/MediaModel.h"
#include "generator/Random.h"
#include "generator/StreamGenerator.h"
#include "stream/Chunk.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ravelin::generator {

// Fills media chunks from the model, 70 to 180 records each.
class TMediaChunker {
public:
    TMediaChunker(const TStreamOptions& options, TRandom& random);

    // The next media chunk, written over all of `chunk`.
    TChunkFacts Next(std::span<std::uint8_t, ChunkSize> chunk);

private:
    TRandom& random_;
    TMediaModel model_;
    bool eightBit_;
    std::vector<TRecordHeaderBytes> headers_;
    std::vector<std::uint8_t> payload_;
};

} // namespace ravelin::generator
