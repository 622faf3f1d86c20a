#pragma once

#include "analysis/StreamSummary.h"
#include "cli/OutputBuffer.h"

namespace ravelin {

// --summary: what a stream holds, as a short table to read at a glance, or
// as one JSON object (one line):
//
//   {"chunks":N,"master_chunks":N,"cut_chunks":N,"records":N,
//    "read_error":{"chunk":N,"file_offset":N,"detail":"..."},
//    "video":{"records":N,"bytes":N,"pts_min":N,"pts_max":N},
//    "audio":{...},"other":{"records":N},
//    "types":[{"type":T,"subtype":S,"kind":"vid-H","records":N,"bytes":N},...],
//    "duration_s":D,"problems":{"file-cut":1,...}}
//
// pts_min, pts_max and duration_s are left out when there is no PTS,
// read_error when the stream was read to its end; the problems hold only the
// kinds found.
void PrintSummary(TOutputBuffer& out, const TStreamSummary& summary, bool json);

} // namespace ravelin
