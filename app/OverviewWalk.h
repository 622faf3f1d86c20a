#pragma once

#include "analysis/RecordingOverview.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ravelin {

// The Recording window's walks over a whole recording, on a thread of their
// own that owns everything they work on. A file read at positions is walked
// twice: its record tables alone first, which answer in a fraction of a
// second on gigabytes, then every byte, for the PTS, the PES headers and
// read errors. A pipe, which cannot skip, is walked once. Cancelling never
// waits: a walk held in a read that stalls, or in a long archive's headers,
// is left to end by itself, and its findings go with it.
class TOverviewWalk {
public:
    // betweenPasses: called on the walk's thread once the tables' overview
    // is handed over, before every byte is read (tests hold the walk there).
    explicit TOverviewWalk(std::string fileName, std::function<void()> betweenPasses = {});
    TOverviewWalk(const TOverviewWalk&) = delete;
    TOverviewWalk& operator=(const TOverviewWalk&) = delete;
    // Cancels the walk; never waits for it.
    ~TOverviewWalk();

    void Cancel();

    // How far the walk is, as its last progress question told it.
    struct TProgress {
        std::int64_t Done = 0;
        std::optional<std::int64_t> Held; // none for a pipe
        bool Waiting = false;             // for a pipe's or a FIFO's data
    };
    TProgress Progress() const;
    // Whether the walk of every byte goes on, the tables' overview given.
    bool ReadingEveryByte() const noexcept;
    // What the first walk found since the last snapshot taken, while it goes
    // on; then what the walk of every byte found.
    std::optional<TOverviewSnapshot> TakeSnapshot();
    std::optional<TOverviewSnapshot> TakeEveryByteSnapshot();
    // The tables' overview, once, when every byte is to be read after it.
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
                                        const std::function<void()>& betweenPasses);
    std::shared_ptr<TShared> shared_;
};

} // namespace ravelin
