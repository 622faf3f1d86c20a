#pragma once

#include "analysis/StreamSummary.h"
#include "cli/OutputBuffer.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ravelin {

// --summary: what a stream holds, as a short table to read at a glance, or
// as one JSON object (one line):
//
//   {"chunks":N,"master_chunks":N,"cut_chunks":N,"records":N,
//    "read_error":{"chunk":N,"file_offset":N,"detail":"..."},"stopped":true,
//    "video":{"records":N,"bytes":N,"pts_min":N,"pts_max":N},
//    "audio":{...},"other":{"records":N},
//    "types":[{"type":T,"subtype":S,"kind":"vid-H","records":N,"bytes":N},...],
//    "duration_s":D,"problems":{"file-cut":1,...}}
//
// pts_min, pts_max and duration_s are left out when there is no PTS,
// read_error when the stream was read to its end, stopped unless a stop
// ended the walk; the problems hold only the kinds found.
//
// With a file name (a walk over several files), the object carries it first:
// {"file":"a.ty","chunks":N,...}.
void PrintSummary(TOutputBuffer& out, const TStreamSummary& summary, bool json,
                  std::string_view file = {});

// One file's row in the summary of a walk over several files: its totals,
// or why it has none.
struct TSummaryRow {
    std::string File;
    std::optional<TStreamSummary> Summary;
    std::string Failure; // "could not be opened: No such file or directory"
};

// The summary of several files as a table, a row each and their total; a
// duration is "-" where no PTS gave one, the total's too when no file has:
//
//      chunks      duration     records  problems  file
//        2048   0:34:57.100      229000         0  a.ty
//           -             -           -         -  b.ty: could not be opened: ...
//        2048   0:34:57.100      229000         0  total (2 files)
void PrintSummaryTable(TOutputBuffer& out, std::span<const TSummaryRow> rows);

} // namespace ravelin
