#pragma once

#include "analysis/StreamFacts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravelin {

// Where a recording's chunks begin and end, found quickly: from the file's
// length, and from its first chunks only. Nothing is known of a file that is
// not a regular one (a pipe, a FIFO, a device), which is not opened.
struct TStreamEnds {
    std::optional<std::string> OpenFailure; // the system's reason
    // The chunks the file holds, a partial last one counted; none for a pipe.
    std::optional<std::int64_t> Chunks;
    // The first chunk with records in its table that is not a master chunk,
    // when one lies within the first FirstMediaSearch chunks.
    std::optional<std::int64_t> FirstMediaChunk;
};

inline constexpr std::int64_t FirstMediaSearch = 64;

TStreamEnds FindStreamEnds(std::string_view fileName);

// The chunk of the stream that holds the file's byte at fileOffset: in a
// .ty file chunk fileOffset / 131072; in a .tmf archive the chunk of the
// member byte there, none where no member's stream bytes lie.
std::optional<std::int64_t> ChunkAtFileOffset(std::string_view fileName, std::int64_t fileOffset);

// The chunk of the stream that holds the file's byte at fileOffset, and
// where in that chunk the byte lies.
struct TStreamByte {
    std::int64_t Chunk = 0;
    std::int64_t InChunk = 0;
};
std::optional<TStreamByte> StreamByteAtFileOffset(std::string_view fileName,
                                                  std::int64_t fileOffset);

// The Series 3 master chunk that a chunk of a regular file lies behind, if
// any: chunk 0, or the master of the chunk's 512 MiB part. Such a chunk
// holds transport-stream fragments, whatever its first bytes read as.
std::optional<TChunkAt> Series3MasterOf(std::string_view fileName, std::int64_t chunk);

// The first chunk from `first` to `last` that lies behind a Series 3 master
// and whose first bytes read as a table that lists records (bytes 0-1, or
// the recorder's count), and that master; the first 64 chunks behind it are
// looked at.
struct TSeries3Table {
    std::int64_t Chunk = 0;
    TChunkAt Master;
};
std::optional<TSeries3Table> Series3TableChunk(std::string_view fileName, std::int64_t first,
                                               std::int64_t last, bool recorderCount);

} // namespace ravelin
