#pragma once

#include "analysis/StreamObserver.h"
#include "analysis/Verdict.h"
#include "cli/OutputBuffer.h"

#include <string_view>

namespace ravelin {

// --check: each problem as it is found, one line each.
//
//   chunk 12 (file offset 1572864): table-too-large: record count 8260 is ...
//   chunk 3 (file offset 393216) record 5: unknown-type: type 0x07 is ...
//
// or, as JSON Lines, one object per problem, index and header_offset only
// for record problems:
//
//   {"problem":"unknown-type","chunk":3,"file_offset":393216,"index":5,
//    "header_offset":393300,"detail":"type 0x07 is ..."}
//
// With a file name (a walk over several files), each line begins with it and
// each object carries it first: "a.ty: chunk 12 ...", {"file":"a.ty",...}.
class TCheckPrinter final : public TStreamObserver {
public:
    TCheckPrinter(TOutputBuffer& out, bool json, std::string_view file = {})
        : out_(out), json_(json), file_(file)
    {
    }

    void ProblemFound(const TProblem& problem) override;
    bool TakesRecords() const noexcept override { return false; }
    // The one line for a stream of the Series 3 layout, at its master chunk:
    //
    //   chunk 0 (file offset 0): the Series 3 layout: its chunks hold
    //   transport-stream fragments, which are not judged
    //   {"layout":"series-3","chunk":0,"file_offset":0}
    void Series3Found(const TChunkAt& master);

private:
    TOutputBuffer& out_;
    bool json_;
    std::string_view file_;
};

// A file's verdict as --check ends the file with it: for a walk over several
// files the line "NAME: VERDICT" (see VerdictText); as JSON Lines, for every
// file, one object after its problems, the reason only where there is one:
//
//   {"verdict":"damaged","chunks":12,"problems":{"file-cut":1}}
//   {"file":"b.ty","verdict":"not-opened","chunks":0,"problems":{},
//    "reason":"No such file or directory"}
//
// The file is named as every line and object names it: for a walk over
// several files (or -H), with `file` empty otherwise.
void PrintVerdict(TOutputBuffer& out, const TVerdict& verdict, bool json, std::string_view file);

} // namespace ravelin
