#include "ChunkQueue.h"

namespace ravelin {

void TChunkQueue::ReadAhead()
{
    if (!ring_)
        ring_ = std::make_unique<std::array<TChunkBuffer, AheadChunks>>();
}

TQueuedChunk TChunkQueue::Next(std::int64_t index)
{
    if (ring_) {
        // The buffer of the chunk asked before this one is free again: the
        // chunk AheadChunks - 1 on begins in it.
        if (nextBegun_ < index)
            nextBegun_ = index;
        const std::int64_t last = index + static_cast<std::int64_t>(AheadChunks) - 1;
        for (; nextBegun_ <= last && (!chunksAsked_ || nextBegun_ < *chunksAsked_); ++nextBegun_) {
            const auto slot = static_cast<std::size_t>(nextBegun_) % AheadChunks;
            begun_[slot] = source_.StartAhead(nextBegun_, (*ring_)[slot].Bytes);
        }
        const auto slot = static_cast<std::size_t>(index) % AheadChunks;
        TChunk& chunk = (*ring_)[slot].Bytes;
        const TChunkRead read =
            begun_[slot] ? source_.FinishAhead(index, chunk) : source_.Read(index, chunk);
        begun_[slot] = false;
        return TQueuedChunk{chunk, read, {ChunkNumberAt(read.StreamOffset), source_.Map()}};
    }
    TChunk& first = (*chunks_)[0].Bytes;
    TChunk& second = (*chunks_)[1].Bytes;
    const auto queued = [this](const TChunk& chunk, const TChunkRead& read) {
        return TQueuedChunk{chunk, read, {ChunkNumberAt(read.StreamOffset), source_.Map()}};
    };
    if (ahead_ && aheadIndex_ == index) {
        const TChunkRead read = *ahead_;
        ahead_.reset();
        return queued(second, read);
    }
    ahead_.reset();
    const bool bothAsked = !chunksAsked_ || index + 1 < *chunksAsked_;
    if (const auto both = bothAsked ? source_.ReadTwoWhole(index, first, second) : std::nullopt) {
        ahead_ = (*both)[1];
        aheadIndex_ = index + 1;
        return queued(first, (*both)[0]);
    }
    return queued(first, source_.Read(index, first));
}

TQueuedChunk TChunkQueue::NextTable(std::int64_t index)
{
    TChunk& chunk = (*chunks_)[0].Bytes;
    const TChunkRead read = source_.ReadTable(index, chunk);
    return TQueuedChunk{chunk, read, {ChunkNumberAt(read.StreamOffset), source_.Map()}};
}

} // namespace ravelin
