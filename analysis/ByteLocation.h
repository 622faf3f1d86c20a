#pragma once

#include "stream/Chunk.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ravelin {

// Where a byte of a chunk lies in its layout, as the listing reads it: in
// the first four bytes (the record count), in a record's header, in an
// audio or video record's payload, behind the last payload (the chunk's
// padding), in a chunk whose table is too large to list, or past what the
// file holds of the chunk.
enum class TBytePlace { Count, Header, Payload, Padding, TableTooLarge, PastTheEnd };

struct TByteLocation {
    TBytePlace Place = TBytePlace::Count;
    std::size_t Record = 0; // for a header or a payload
};

// Byte `inChunk` of a chunk of which the file delivered `delivered` bytes,
// its table read with `recordCount` records.
TByteLocation LocateByte(const TChunk& chunk, std::size_t delivered, std::int64_t inChunk,
                         std::uint32_t recordCount) noexcept;

// A byte of a file: the chunk of the stream that holds it, where in the
// chunk, and what it is there.
struct TFileByte {
    std::int64_t Chunk = 0;
    std::int64_t InChunk = 0;
    TByteLocation Location;
};

// Reads the chunk that holds the byte at fileOffset of a regular file (a
// .ty, or a .tmf archive's member) and locates the byte in it, its table
// read by bytes 0-1 or, with recorderCount, as the recorder wrote it. None
// where no chunk holds the byte.
std::optional<TFileByte> LocateFileByte(std::string_view fileName, std::int64_t fileOffset,
                                        bool recorderCount);

} // namespace ravelin
