#pragma once

#include "generator/StreamGenerator.h"

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

namespace ravelin {

// A recording as a .tmf archive: a ustar member showing.xml, then the
// stream the options give, cut into .ty members of MemberBytes each (the last
// one shorter), named part00.ty, part01.ty, ... A part size that is not a
// multiple of the chunk size puts chunks across two members, and one that is
// not a multiple of 512 pads each member, as tar does.
struct TTmfOptions {
    std::int64_t MemberBytes = static_cast<std::int64_t>(ChunksPerPart) * ChunkBytes;
};

// Writes the archive to `out`, which must be seekable (the stream's master
// chunks come last). False when a write failed.
bool WriteTmfArchive(const TStreamOptions& options, const TTmfOptions& archive, std::ostream& out);
// The same archive as one block of bytes.
std::vector<std::uint8_t> GenerateTmfArchive(const TStreamOptions& options,
                                             const TTmfOptions& archive);

// Any stream's bytes, generated or not, in an archive laid out the same way.
std::vector<std::uint8_t> ArchiveOfStream(std::span<const std::uint8_t> stream,
                                          const TTmfOptions& archive);

// Where the stream's byte at streamOffset lies in the archive that
// WriteTmfArchive writes.
std::int64_t TmfFileOffset(const TTmfOptions& archive, std::int64_t streamOffset) noexcept;

} // namespace ravelin
