#pragma once

#include "cli/OutputBuffer.h"
#include "display/DisplayRun.h"

#include <cstdint>
#include <string_view>

namespace ravelin {

// The JSON Lines output: one object per chunk read and one per record shown,
// in the order of the run. All offsets are absolute file offsets.
//
//   {"chunk":K,"file_offset":F,"records":N,"first_bytes":"25 00 1A 3F","delivered":D}
//   {"chunk":K,"index":r,"type":T,"subtype":S,"size":Z,"kind":"aud-P",
//    "header":"00 00 C3 C0 ...","header_offset":H,"timestamp_ns":N,
//    "payload_offset":P,"payload_start":"...","pts":Q,"line":"..."}
//
// K is the chunk's number in the file. timestamp_ns is header bytes 8-15,
// big-endian. payload_offset and payload_start (the 16 window bytes from the
// cursor on, as the line shows them, "--" included) are there only for audio
// and video records, whose payloads the line locates; pts only for those
// whose payload begins with a PES header carrying one (RecordPts).
class TJsonLinesWriter final : public TDisplayObserver {
public:
    explicit TJsonLinesWriter(TOutputBuffer& out) : out_(out) {}

    void ChunkShown(const TChunkShown& chunk) override;
    void RecordShown(const TRecordShown& record) override;

private:
    TOutputBuffer& out_;
};

} // namespace ravelin
