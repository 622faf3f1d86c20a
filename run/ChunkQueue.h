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
        : source_(source), chunksAsked_(chunksAsked),
          chunks_(std::make_unique<std::array<TChunkBuffer, 2>>())
    {
    }

    // Chunk `index` of the run, valid until the next call; a run asks for
    // 0 and then for each index after the last.
    TQueuedChunk Next(std::int64_t index);
    // The same, of the chunk's record table alone where the source can read
    // it so (TStreamSource::ReadTable); a run takes one way or the other.
    TQueuedChunk NextTable(std::int64_t index);

private:
    TStreamSource& source_;
    std::optional<std::int64_t> chunksAsked_;
    std::unique_ptr<std::array<TChunkBuffer, 2>> chunks_;
    // The second buffer's chunk, read with the one before it.
    std::optional<TChunkRead> ahead_;
    std::int64_t aheadIndex_ = -1;
};

} // namespace ravelin
