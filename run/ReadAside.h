#pragma once

#include "interfaces/RunProgress.h"

#include <chrono>
#include <functional>
#include <memory>

namespace ravelin {

// A thread that reads for another. The caller hands it one job at a time
// and waits for the job in slices, asking the run's progress hook between
// them, so a read that stalls (a failing disk, a network or FUSE file
// system, a pipe nobody writes) holds the caller no longer than a slice and
// the window's events go on. When the hook says stop, the job is abandoned:
// it ends on its own thread whenever its read returns, and the caller goes
// on at once. A job must therefore own, or share, everything it touches.
class TReadAside {
public:
    static constexpr std::chrono::milliseconds Slice{20};

    TReadAside();
    TReadAside(const TReadAside&) = delete;
    TReadAside& operator=(const TReadAside&) = delete;
    // Never waits: a job still running is left to end by itself.
    ~TReadAside();

    // Runs the job on the reading thread and waits for it; what the job
    // throws is thrown here. The hook, when given, is asked between slices
    // with `facts`, marked Waiting, with the time waited. False when it said stop: the job is
    // abandoned, and so is every later one, which then does not run.
    bool Run(std::function<void()> job, TRunProgress* progress, TRunProgressFacts facts);

private:
    struct TShared;
    std::shared_ptr<TShared> shared_;
    bool abandoned_ = false;
};

} // namespace ravelin
