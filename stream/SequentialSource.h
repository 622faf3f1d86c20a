#pragma once

#include "stream/FileDescriptor.h"
#include "stream/StreamSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ravelin {

// A pipe, FIFO or device, read once, in order: the offset is skipped by
// reading (by seeking on a device that can), and each Read goes on from where
// the last one stopped, so a run must hand it one buffer and rising indexes,
// as a Display run does.
//
// With a wait, the descriptor is waited on in slices of at most 100 ms,
// asking the wait before each: a FIFO whose writer has not come yet is a
// wait, not an end. Without one it is read as cat reads it.
//
// A .tmf archive is read the same way, once and in order: its headers as
// they come, its .ty parts' data as the stream.
class TSequentialSource final : public TStreamSource {
public:
    TSequentialSource(TFileDescriptor fd, TSourceWait* wait);
    ~TSequentialSource() override;

    TChunkRead Read(std::int64_t index, TChunk& chunk) override;
    std::optional<std::int64_t> StreamLength() const override { return streamLength_; }
    const TStreamMap* Map() const noexcept override { return archive_ ? &map_ : nullptr; }
    const TArchiveContents* Archive() const noexcept override
    {
        return archive_ ? &*archive_ : nullptr;
    }

private:
    class TArchiveReading;

    void Begin();
    void SkipOffset();
    bool NextPart(std::span<const std::uint8_t> firstBlock);
    // The stream's bytes: a .ty's as they come, an archive's parts' data.
    std::size_t ReadOn(std::span<std::uint8_t> into, std::int64_t chunksDone);
    // The file's bytes, after those read to tell an archive from a .ty.
    std::size_t ReadRaw(std::span<std::uint8_t> into, std::int64_t chunksDone);
    std::size_t ReadFile(std::span<std::uint8_t> into, std::int64_t chunksDone,
                         std::size_t enough = SIZE_MAX);
    bool AwaitData(std::int64_t chunksDone);
    // Whether reads go on: not at the end, not stopped, nothing failed.
    bool Going() const noexcept { return !ended_ && !stopped_ && error_ == 0; }

    TFileDescriptor fd_;
    TSourceWait* wait_;
    bool begun_ = false;
    std::int64_t passes_ = 0; // the run's chunks read so far
    bool ended_ = false;
    bool stopped_ = false;
    int error_ = 0;                            // the failed read's
    std::optional<std::int64_t> streamLength_; // once a read met the end
    // The first bytes, read to see whether they open an archive, and not
    // yet handed on.
    std::vector<std::uint8_t> pending_;
    std::size_t pendingAt_ = 0;
    std::optional<TArchiveContents> archive_;
    TStreamMap map_;
    std::unique_ptr<TArchiveReading> reading_;
};

} // namespace ravelin
