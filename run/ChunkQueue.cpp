#include "ChunkQueue.h"

namespace ravelin {

TQueuedChunk TChunkQueue::Next(std::int64_t index)
{
    TChunk& first = (*chunks_)[0].Bytes;
    TChunk& second = (*chunks_)[1].Bytes;
    if (ahead_ && aheadIndex_ == index) {
        const TChunkRead read = *ahead_;
        ahead_.reset();
        return {second, read};
    }
    ahead_.reset();
    const bool bothAsked = !chunksAsked_ || index + 1 < *chunksAsked_;
    if (const auto both = bothAsked ? source_.ReadTwoWhole(index, first, second) : std::nullopt) {
        ahead_ = (*both)[1];
        aheadIndex_ = index + 1;
        return {first, (*both)[0]};
    }
    return {first, source_.Read(index, first)};
}

} // namespace ravelin
