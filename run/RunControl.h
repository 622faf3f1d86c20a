#pragma once

#include "interfaces/RunProgress.h"
#include "stream/StreamSource.h"

#include <cstdint>
#include <optional>

namespace ravelin {

// What a run asks whether it goes on: the user's hold on it (a progress
// dialog, Ctrl-C), told how far the run has come. A run asks it before each
// chunk after the first, and its source while waiting for a pipe's data.
class TRunControl final : public TSourceWait {
public:
    // progress: none for a run nobody can stop, which then also waits for a
    // pipe's data as cat does. chunksAsked: none for a run to the end of the
    // stream.
    TRunControl(TRunProgress* progress, std::optional<std::int64_t> chunksAsked) noexcept
        : progress_(progress), chunksAsked_(chunksAsked)
    {
    }

    std::optional<std::int64_t> ChunksAsked() const noexcept { return chunksAsked_; }
    TRunProgress* Progress() const noexcept { return progress_; }
    // What the source waits with: this control when a hook can end the wait.
    TSourceWait* SourceWait() noexcept { return progress_ ? this : nullptr; }

    // Asks the hook, if there is one, whether the run goes on once chunksDone
    // chunks of it were read from the source.
    bool KeepGoing(const TStreamSource& source, std::int64_t chunksDone);
    bool KeepWaiting(const TStreamSource& source, std::int64_t chunksDone) override;

    // What the hook is told.
    TRunProgressFacts Facts(const TStreamSource& source, std::int64_t chunksDone) const;

private:
    TRunProgress* progress_;
    std::optional<std::int64_t> chunksAsked_;
};

} // namespace ravelin
