#pragma once

#include "stream/FileDescriptor.h"
#include "stream/StreamSource.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace ravelin {

// A pipe, FIFO or device, read once, in order: the offset is skipped by
// reading (by seeking on a device that can), and each Read goes on from where
// the last one stopped, so a run must hand it one buffer and rising indexes,
// as a Display run does.
//
// With a wait, the descriptor is waited on in slices of at most 100 ms,
// asking the wait before each: a FIFO whose writer has not come yet is a
// wait, not an end. Without one it is read as cat reads it.
class TSequentialSource final : public TStreamSource {
public:
    TSequentialSource(TFileDescriptor fd, TSourceWait* wait) noexcept
        : fd_(std::move(fd)), wait_(wait)
    {
    }

    TChunkRead Read(std::int64_t index, TChunk& chunk) override;

private:
    void SkipOffset();
    std::size_t ReadOn(std::span<std::uint8_t> into, std::int64_t chunksDone);
    bool AwaitData(std::int64_t chunksDone);
    // Whether reads go on: not at the end, not stopped, nothing failed.
    bool Going() const noexcept { return !ended_ && !stopped_ && error_ == 0; }

    TFileDescriptor fd_;
    TSourceWait* wait_;
    bool skipped_ = false;
    std::int64_t passes_ = 0; // the run's chunks read so far
    bool ended_ = false;
    bool stopped_ = false;
    int error_ = 0; // the failed read's
};

} // namespace ravelin
