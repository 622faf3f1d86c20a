#pragma once

#include "lines/RecordLine.h"
#include "stream/RecordHeader.h"
#include "stream/StreamMap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ravelin {

// What a Display run reports of each chunk it shows, for front ends that say
// more than the two labels (the terminal tool's JSON output).
struct TChunkShown {
    TChunkPlace Place;               // its number, and where it lies in the file
    std::uint32_t RecordCount = 0;   // bytes 0-1, as the window's label shows it
    std::uint32_t RecorderCount = 0; // as the recorder wrote it (RecorderRecordCount)
    std::array<std::uint8_t, 4> FirstBytes{};
    std::size_t Delivered = 0; // bytes of the chunk the file delivered
};

struct TRecordShown {
    TChunkPlace Place; // the chunk's
    std::size_t Index = 0;
    const TRecordHeader& Header;
    std::int64_t Cursor; // chunk offset of the payload (audio and video)
    const TRecordLine& Line;
    // The chunk's delivered bytes from the cursor on (audio and video).
    std::span<const std::uint8_t> Payload;
};

// A record the type or size filter hid.
struct TRecordHidden {
    TChunkPlace Place; // the chunk's
    std::size_t Index = 0;
    const TRecordHeader& Header;
    bool TypeShown = false; // by its check box
    bool SizeShown = false; // by Packet Size
};

class TDisplayObserver {
public:
    virtual ~TDisplayObserver() = default;
    // After the labels were set, before the chunk's first record line.
    virtual void ChunkShown(const TChunkShown&) {}
    // After the record's line was appended and coloured.
    virtual void RecordShown(const TRecordShown&) {}
    // For a record the filters hid, in its place among the lines.
    virtual void RecordHidden(const TRecordHidden&) {}
    // After the chunk's last line (its separator, when there is one).
    virtual void ChunkEnded() {}
};

} // namespace ravelin
