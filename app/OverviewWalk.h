#pragma once

#include "analysis/RecordingOverview.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ravelin {

// One walk of the Recording window over a whole recording, on a thread of
// its own that owns everything it works on. Cancelling it never waits for
// it: a walk held in a read that stalls, or in a long archive's headers, is
// left to end by itself, and its findings go with it.
class TOverviewWalk {
public:
    explicit TOverviewWalk(std::string fileName);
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
    // What it found since the last snapshot taken, while it goes on.
    std::optional<TOverviewSnapshot> TakeSnapshot();
    // The whole overview, once, when the walk has ended.
    std::optional<TRecordingOverview> TakeResult();
    // Waits until the walk has ended (tests and benchmarks).
    void Wait();

private:
    struct TShared;
    std::shared_ptr<TShared> shared_;
};

} // namespace ravelin
