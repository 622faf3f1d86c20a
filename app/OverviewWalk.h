#pragma once

#include "analysis/RecordingOverview.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ravelin {

// The Recording window's walks over a whole recording, on threads of their
// own that own everything they work on. A file read at positions is walked
// twice at once: by its record tables alone, which answer in a fraction of
// a second on gigabytes, and by every byte, for the PTS, the PES headers
// and read errors. A pipe, whose reads two walks would split, is walked
// once. Cancelling never waits: a walk held in a read that stalls, or in a
// long archive's headers, is left to end by itself, and its findings go
// with it.
class TOverviewWalk {
public:
    // beforeEveryByte: called on the thread of the walk of every byte before
    // it begins (tests hold it there).
    explicit TOverviewWalk(std::string fileName, std::function<void()> beforeEveryByte = {});
    TOverviewWalk(const TOverviewWalk&) = delete;
    TOverviewWalk& operator=(const TOverviewWalk&) = delete;
    // Cancels the walk; never waits for it.
    ~TOverviewWalk();

    void Cancel();

    // How far the walk is, as its last progress question told it: the walk
    // of every byte, where there are two.
    struct TProgress {
        std::int64_t Done = 0;
        std::optional<std::int64_t> Held; // none for a pipe
        bool Waiting = false;             // for a pipe's or a FIFO's data
    };
    TProgress Progress() const;
    // Whether every byte is read beside the tables.
    bool ReadingEveryByte() const noexcept;
    // What the walk found since the last snapshot taken, while it goes on:
    // the tables' walk (or a pipe's one walk), and the walk of every byte.
    std::optional<TOverviewSnapshot> TakeSnapshot();
    std::optional<TOverviewSnapshot> TakeEveryByteSnapshot();
    // The tables' overview, once, while every byte is still read.
    std::optional<TRecordingOverview> TakeTablesResult();
    // The whole overview, once, when the walk has ended. Where the walk of
    // every byte was cancelled it is the tables' overview, and
    // EveryByteCancelledAt says after how many chunks.
    std::optional<TRecordingOverview> TakeResult();
    std::optional<std::int64_t> EveryByteCancelledAt() const;
    // Waits until the walk has ended (tests and benchmarks).
    void Wait();

private:
    struct TShared;
    static TRecordingOverview WalkTwice(const std::string& name, TShared& shared,
                                        const std::function<void()>& beforeEveryByte);
    std::shared_ptr<TShared> shared_;
};

} // namespace ravelin
