#pragma once

#include "analysis/StreamFacts.h"
#include "analysis/StreamObserver.h"
#include "run/RunStream.h"
#include "stream/Chunk.h"
#include "stream/PageFetch.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ravelin {

// Tells the observer everything a chunk of a stream holds, of which
// the file delivered the first `delivered` bytes (1 to 131072): the chunk's
// facts, its problems, then each record the listing would show with its
// decoded timestamp and PTS, and the record's problems. Nothing outside the
// delivered bytes is read. The problems are those of the problem table
// (analysis/Problems.h) but read-error, archive-damaged, file-shrank and stream-empty, which the
// walk tells. A PES-header record whose first payload bytes lie past the delivered ones is not
// judged: the cut or the overrun says why. Returns the chunk's facts, as told.
//
// `loaded`, where given, is how many of those bytes the buffer holds, from
// the chunk's start, when a quick walk read its record table alone
// (TableBytes): the records' payloads are then not looked at, so no PTS and
// no pes-header-missing come of them, and a chunk is a zero chunk only when
// all of it was read.
TChunkFacts AnalyseChunk(const TChunk& chunk, const TChunkPlace& place, std::size_t delivered,
                         TStreamObserver& observer,
                         std::optional<std::size_t> loaded = std::nullopt);
// Chunk `number` of a .ty file.
inline TChunkFacts AnalyseChunk(const TChunk& chunk, std::int64_t number, std::size_t delivered,
                                TStreamObserver& observer)
{
    return AnalyseChunk(chunk, TChunkPlace{number, nullptr}, delivered, observer);
}

struct TWalkEnd {
    std::int64_t Chunks = 0; // walked
    // The system's error number when a read failed, which ended the walk
    // with a read-error problem at its chunk; 0 otherwise.
    int ReadError = 0;
    // The file became shorter under the walk, which ended it with a
    // file-shrank problem: the sizes, as that problem tells them.
    std::optional<TChunkRead::TShrink> Shrank;
    // The first Series 3 master chunk the walk met, when it met one: the
    // chunks behind it hold no record tables, and are told as fragment
    // chunks (TChunkFacts::Fragments), with no records and no problems.
    std::optional<TChunkAt> Series3Master;
    // The walk reached the end of the stream: no count, stop or failed read
    // ended it first.
    bool StreamEnded = false;
    // The run's progress hook ended it (Ctrl-C, Cancel) before the chunk
    // being read, or during a wait for a pipe's data.
    bool Stopped = false;
    // The bytes of the whole stream, where known once the walk ended (the
    // stream source's StreamLength).
    std::optional<std::int64_t> StreamLength;
    // Only the chunks' record tables were read (TWalkReads::Tables on a
    // source that can skip).
    bool TablesOnly = false;
    // How the record tables were read in the end: the means asked for, or
    // the one the reads fell back to where it was not to be had.
    std::optional<TFetchKind> TableFetch;
};

// Walks the run's chunks from a stream that is open and started, in order:
// `count` chunks, or every chunk to the end of the stream when there is no
// count. The walk ends at the end of the stream, where a read failed (told
// as a read-error problem of that chunk, which is not walked), where the
// file turned out shorter than it was (file-shrank, at the chunk whose read
// met the new end), and where the run's progress hook stopped it, before
// the chunk being read. A stream that holds no byte is told as
// stream-empty at its first chunk. At the end of a .tmf archive's stream,
// damage to the archive is told as an archive-damaged problem.
//
// reads: Whole reads every byte; Tables, on a source that reads at
// positions, each chunk's record table alone (ReadTable), which tells every
// problem but pes-header-missing, no PTS, and a read error only where a
// table lies. A pipe cannot skip, and is read whole.
enum class TWalkReads : std::uint8_t { Whole, Tables };
TWalkEnd WalkStream(TRunStream& stream, std::optional<std::int64_t> count,
                    TStreamObserver& observer, TWalkReads reads = TWalkReads::Whole);

} // namespace ravelin
