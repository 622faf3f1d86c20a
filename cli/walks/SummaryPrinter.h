#pragma once

#include "analysis/StreamSummary.h"
#include "cli/OutputBuffer.h"

#include <cstdint>
#include <optional>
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

// A file that did not open (or a directory without recordings), as
// --summary --json writes it, so that every file has its object:
//
//   {"type":"summary","file":"b.ty","open_error":"No such file or directory"}
void PrintSummaryFailure(TOutputBuffer& out, std::string_view reason, std::string_view file = {});

// What a file's row in the summary of a walk over several files shows: its
// totals, or why it has none. Kept for every file until the table is
// printed, and so no more than the row shows; the name is the file's own.
struct TSummaryFigures {
    std::int64_t Chunks = 0;
    std::int64_t Records = 0;
    std::int64_t Problems = 0;
    std::optional<std::uint64_t> DurationTicks;
};
TSummaryFigures SummaryFigures(const TStreamSummary& summary);

struct TSummaryRow {
    std::string_view File;
    std::optional<TSummaryFigures> Figures;
    std::string Failure; // "could not be opened: No such file or directory"
};

// The summary of several files as a table, a row each and their total,
// put out a row at a time; a duration is "-" where no PTS gave one, the
// total's too when no file has:
//
//      chunks      duration     records  problems  file
//        2048   0:34:57.100      229000         0  a.ty
//           -             -           -         -  b.ty: could not be opened: ...
//        2048   0:34:57.100      229000         0  total (2 files)
class TSummaryTable {
public:
    // Puts out the heading.
    explicit TSummaryTable(TOutputBuffer& out);
    void Row(const TSummaryRow& row);
    // The total of the rows so far.
    void Total();

private:
    TOutputBuffer& out_;
    std::int64_t rows_ = 0;
    std::int64_t chunks_ = 0;
    std::int64_t records_ = 0;
    std::int64_t problems_ = 0;
    std::optional<std::uint64_t> ticks_; // none while no file has a PTS
};

} // namespace ravelin
