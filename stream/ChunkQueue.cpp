/*
 * Serves a run's chunks, reading pairs where the reader can and holding the second for the next
 * index.
 */
#include "ChunkQueue.h"

namespace ravelin {

TQueuedChunk TChunkQueue::Next(std::int64_t index)
{
    auto& [first, second] = *chunks_;
    if (ahead_ && aheadIndex_ == index) {
        const TChunkRead read = *ahead_;
        ahead_.reset();
        return {second, read};
    }
    // Any other index discards the held chunk.
    ahead_.reset();
    if (const auto both = reader_.ReadTwoWhole(index, first, second)) {
        ahead_ = (*both)[1];
        aheadIndex_ = index + 1;
        return {first, (*both)[0]};
    }
    return {first, reader_.Read(index, first)};
}

} // namespace ravelin
