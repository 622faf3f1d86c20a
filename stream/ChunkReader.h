#pragma once

#include "stream/Chunk.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ravelin {

// Where the reader sends the one message it shows itself. The window binds it
// to an application-modal message box (one OK button, no icon); the terminal
// tool to standard error; tests to a recorder.
class TMessageSink {
public:
    virtual ~TMessageSink() = default;
    virtual void ShowMessage(std::string_view text, std::string_view caption) = 0;
};

struct TChunkRead {
    // False only when the file failed to open (or names a directory).
    bool Opened = false;
    // How many bytes of the wanted chunk came from the file: ChunkSize for a
    // whole chunk, less for the file's last partial chunk, 0 past its end.
    std::size_t Delivered = 0;
    // Where the wanted chunk starts in the file: 131072 * (offset + chunkIndex),
    // with a negative offset counting as 0.
    std::int64_t FileOffset = 0;
};

// Brings chunk offset + chunkIndex of the file into `chunk`.
//
// The file is opened read-only for this call alone and closed before it
// returns. offsetText is converted after the file was opened (EConvertError
// leaves the reader with the file closed and the chunk untouched). The result
// is the same as skipping 131072 * offset bytes (nothing for offset <= 0) and
// then reading chunkIndex + 1 chunks in turn into the same buffer, four
// quarters each: bytes that no read delivers keep what the buffer held, so a
// partial last chunk lies over the chunk read before it. Regular files get
// there with at most two positioned reads; pipes and devices are read in turn.
//
// An unopenable name shows "Failed to open input file <name>", captioned
// "File error", and returns Opened = false without touching the chunk.
TChunkRead ReadChunk(std::string_view fileName, std::string_view offsetText,
                     std::int32_t chunkIndex, TChunk& chunk, TMessageSink& messages);

} // namespace ravelin
