#pragma once

#include "cli/OutputBuffer.h"
#include "display/DisplayRun.h"

#include <cstdint>
#include <string_view>

namespace ravelin {

// Appends text as a JSON string, quotes included. Well-formed UTF-8 (a file
// name's) goes as it is; a control character, DEL or a byte that is not part
// of a well-formed UTF-8 character is written as \u00XX (the byte read as
// Latin-1), so the result is valid JSON whatever the input.
void AppendJsonString(TOutputBuffer& out, std::string_view text);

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
