#pragma once

#include "interfaces/RunProgress.h"
#include "run/ChunkQueue.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace ravelin {

// Where a run's stream comes from: a file by its name, or a descriptor
// already open (the terminal tool's "-"), which messages still call by the
// name.
struct TStreamInput {
    std::string_view FileName;
    int Descriptor = -1;
};

// The chunks of one run as the run takes them, however they are read.
class TRunChunks {
public:
    virtual ~TRunChunks() = default;
    // Chunk `index` of the run, valid until the next call; a run asks for 0
    // and then for each index after the last.
    virtual TQueuedChunk Next(std::int64_t index) = 0;
    // Whether the run goes on to its next chunk, once chunksDone are done.
    virtual bool KeepGoing(std::int64_t chunksDone) = 0;
    // Once open: the chunks the file holds from the offset on (none for a
    // pipe), and the bytes of the whole stream, where known.
    virtual std::optional<std::int64_t> ChunksHeld() const = 0;
    virtual std::optional<std::int64_t> StreamLength() const = 0;
};

struct TOpenedChunks {
    std::unique_ptr<TRunChunks> Chunks;
    int Error = 0;        // errno, when there are no chunks
    bool Stopped = false; // the hook ended the wait for the open
};

// Opens the input and starts it at the offset text, as TRunStream::Open
// does. Aside: the opening and every read happen on a thread of their own
// (TReadAside) while the caller waits in slices, asking the progress hook
// between them, so a read that stalls never holds the caller's thread; a
// read the hook abandons is told as a stopped one (TChunkRead::Stopped).
TOpenedChunks OpenRunChunks(const TStreamInput& input, std::string_view offsetText,
                            TRunProgress* progress, std::optional<std::int64_t> chunksAsked,
                            bool aside);

} // namespace ravelin
