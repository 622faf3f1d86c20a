#pragma once

#include "cli/OutputBuffer.h"
#include "display/DisplayRun.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ravelin {

// The JSON Lines output: one object per chunk read and one per record shown,
// in the order of the run. All offsets are absolute file offsets.
//
//   {"type":"chunk","chunk":K,"file_offset":F,"records":N,"recorder_records":R,
//    "first_bytes":"25 00 1A 3F","delivered":D}
//   {"type":"record","chunk":K,"index":r,"record_type":T,"subtype":S,"size":Z,"kind":"aud-P",
//    "header":"00 00 C3 C0 ...","header_offset":H,"timestamp_ns":N,
//    "payload_offset":P,"payload_start":"...","pts":Q,"line":"..."}
//
// With -H each object names its file after its type ("file":NAME, or
// {"bytes":...} for a name that is not UTF-8). K is the chunk's number in
// the file. timestamp_ns is header bytes 8-15,
// big-endian. payload_offset and payload_start (the 16 window bytes from the
// cursor on, as the line shows them, "--" included) are there only for audio
// and video records, whose payloads the line locates; pts only for those
// whose payload begins with a PES header carrying one (RecordPts).
class TJsonLinesWriter final : public TDisplayObserver {
public:
    // file: the name each object carries; empty for none.
    TJsonLinesWriter(TOutputBuffer& out, std::string_view file);

    void ChunkShown(const TChunkShown& chunk) override;
    void RecordShown(const TRecordShown& record) override;

private:
    TOutputBuffer& out_;
    // What every object opens with: its type and, with -H, its file.
    std::string chunkStart_;
    std::string recordStart_;
};

} // namespace ravelin
