/*
 * Hands a run its chunks from the stream source through two buffers held in one allocation that is
 * aligned by hand. Next reads two chunks in one call through ReadTwoWhole when the run allows it;
 * the second chunk stays in the second buffer and is served on the next call without a read.
 * NextTable always reads on its own into the first buffer. Every chunk returned points into these
 * buffers, so it is overwritten by the next call.
 */
#include "ChunkQueue.h"

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace ravelin {

// Nothing to end but the storage.
static_assert(std::is_trivially_destructible_v<std::array<TChunkBuffer, 2>>);

// One alignment's worth of spare bytes lets std::align always find an aligned start inside the
// block. Placement new with "()" value-initializes the pair, which zero-fills it, and no
// destructor is ever needed.
TChunkQueue::TBuffers::TBuffers()
    : storage_(std::make_unique_for_overwrite<std::uint8_t[]>(sizeof(std::array<TChunkBuffer, 2>) +
                                                              alignof(TChunkBuffer)))
{
    void* at = storage_.get();
    std::size_t room = sizeof(std::array<TChunkBuffer, 2>) + alignof(TChunkBuffer);
    at = std::align(alignof(TChunkBuffer), sizeof(std::array<TChunkBuffer, 2>), at, room);
    buffers_ = ::new (at) std::array<TChunkBuffer, 2>();
}

TQueuedChunk TChunkQueue::Next(std::int64_t index)
{
    TChunk& first = (*chunks_)[0].Bytes;
    TChunk& second = (*chunks_)[1].Bytes;
    const auto queued = [this](const TChunk& chunk, const TChunkRead& read) {
        return TQueuedChunk{chunk, read, {ChunkNumberAt(read.StreamOffset), source_.Map()}};
    };
    // The pair read earlier is used only when the very next index is asked; any other index drops
    // it and reads again.
    if (ahead_ && aheadIndex_ == index) {
        const TChunkRead read = *ahead_;
        ahead_.reset();
        return queued(second, read);
    }
    ahead_.reset();
    // With chunksAsked at 3, index 0 reads chunks 0 and 1 together, index 1 is served from ahead_,
    // and index 2 is read alone, since 3 < 3 fails.
    const bool bothAsked = !chunksAsked_ || index + 1 < *chunksAsked_;
    if (const auto both = bothAsked ? source_.ReadTwoWhole(index, first, second) : std::nullopt) {
        ahead_ = (*both)[1];
        aheadIndex_ = index + 1;
        return queued(first, (*both)[0]);
    }
    // When the source cannot give both chunks whole, the first is read by itself.
    return queued(first, source_.Read(index, first));
}

TQueuedChunk TChunkQueue::NextTable(std::int64_t index)
{
    TChunk& chunk = (*chunks_)[0].Bytes;
    const TChunkRead read = source_.ReadTable(index, chunk);
    return TQueuedChunk{chunk, read, {ChunkNumberAt(read.StreamOffset), source_.Map()}};
}

} // namespace ravelin
