#pragma once

#include "stream/FileDescriptor.h"
#include "stream/StreamSource.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace ravelin {

// What a run of reads delivered, and the system's error number when one
// failed.
struct TFill {
    std::size_t Done = 0;
    int Error = 0;
};

// A regular file, read at positions: any chunk of the run, in any order,
// with at most two reads, and two whole chunks with one. A recording still
// being written grows, so at the end known so far the file's length is asked
// again.
class TPositionedSource final : public TStreamSource {
public:
    // base: where the stream starts in the file; length: the file's bytes
    // from there.
    TPositionedSource(TFileDescriptor fd, std::int64_t base, std::int64_t length) noexcept
        : fd_(std::move(fd)), base_(base), length_(length)
    {
    }

    TChunkRead Read(std::int64_t index, TChunk& chunk) override;
    std::optional<std::array<TChunkRead, 2>> ReadTwoWhole(std::int64_t index, TChunk& first,
                                                          TChunk& second) override;
    std::optional<std::int64_t> ChunksHeld() const override;

private:
    TFill ReadRepeated(std::int64_t index, TChunk& chunk) noexcept;

    TFileDescriptor fd_;
    std::int64_t base_;
    std::int64_t length_;
    int error_ = 0; // the first failed read's
};

} // namespace ravelin
