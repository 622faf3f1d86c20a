#pragma once

#include "analysis/StreamFacts.h"
#include "stream/Chunk.h"
#include "stream/ChunkReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ravelin {

// Tells the observer everything chunk `number` of a stream holds, of which
// the file delivered the first `delivered` bytes (1 to 131072): the chunk's
// facts, its problems, then each record the listing would show with its
// decoded timestamp and PTS, and the record's problems. Nothing outside the
// delivered bytes is read.
//
//   problem                 found when
//   file-cut                fewer than 131072 bytes were delivered
//   table-too-large         the record count is above 8191 and the chunk is
//                           not a master chunk
//   master-chunk-misplaced  a master chunk's number is not a multiple of 4096
//   zero-chunk              all 131072 bytes are zero
//   payload-overrun         the first audio or video record whose payload
//                           ends past the chunk (cursor + size > 131072)
//   pes-header-missing      a video record of subtype 6 or an audio record of
//                           subtype 3 whose payload does not begin 00 00 01
//                           and a stream id (E0-EF video, C0-DF audio); not
//                           judged where those bytes lie past the delivered
//                           ones (the cut or the overrun says why)
//   unknown-type            a type byte other than 01, 02, 03, 05, C0, E0
void AnalyseChunk(const TChunk& chunk, std::int64_t number, std::size_t delivered,
                  TStreamObserver& observer);

// Walks the run's chunks from a reader that is open and started, in order:
// `count` chunks, or every chunk to the end of the stream when there is no
// count. The walk ends at the end of the stream, and where the reader's
// progress hook stopped it, before the chunk being read. Returns the chunks
// walked.
std::int64_t WalkStream(TStreamReader& reader, std::optional<std::int64_t> count,
                        TStreamObserver& observer);

} // namespace ravelin
