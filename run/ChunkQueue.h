#pragma once

#include "stream/Chunk.h"
#include "stream/StreamSource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace ravelin {

struct TQueuedChunk {
    const TChunk& Chunk;
    TChunkRead Read;
    // Its number and where its bytes lie in the file.
    TChunkPlace Place;
};

// A run's chunks in turn, two to a system call where a regular file holds
// both whole and the run asked for both. Each read costs a system call's entry and exit besides its
// copy, and on a virtual machine that is no small part of it: reading two at
// once took a sixteenth off --check and --summary and a fortieth off a
// listing. Two and not more: in a bare read loop four were no faster, and
// eight (a whole megabyte in flight) slower.
//
// What each chunk's buffer holds is what the source's Read leaves; a pipe's
// chunks all come through the first buffer, as its Read requires. A run's
// last chunk is read alone, so that nothing past the chunks asked is read
// (none: the run goes to the end of the stream).
class TChunkQueue {
public:
    TChunkQueue(TStreamSource& source, std::optional<std::int64_t> chunksAsked)
        : source_(source), chunksAsked_(chunksAsked)
    {
    }

    // Chunk `index` of the run, valid until the next call; a run asks for
    // 0 and then for each index after the last.
    TQueuedChunk Next(std::int64_t index);
    // The same, of the chunk's record table alone where the source can read
    // it so (TStreamSource::ReadTable); a run takes one way or the other.
    TQueuedChunk NextTable(std::int64_t index);

private:
    // The two buffers, zero-filled, at a page boundary inside a plain
    // allocation. Allocated aligned (glibc's memalign), each run's pair came
    // from a block split to align it, whose pieces, taken by small
    // allocations, kept the next pair from fitting where the last had been:
    // a shelf's walks on eight jobs grew the heap by 3.5 MB a job.
    class TBuffers {
    public:
        TBuffers();
        std::array<TChunkBuffer, 2>& operator*() const noexcept { return *buffers_; }

    private:
        std::unique_ptr<std::uint8_t[]> storage_;
        std::array<TChunkBuffer, 2>* buffers_;
    };

    TStreamSource& source_;
    std::optional<std::int64_t> chunksAsked_;
    TBuffers chunks_;
    // The second buffer's chunk, read with the one before it.
    std::optional<TChunkRead> ahead_;
    std::int64_t aheadIndex_ = -1;
};

} // namespace ravelin
