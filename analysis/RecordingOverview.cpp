/*
 * Takes an overview of a recording in one walk, with a chunk map collector and a capped problem
 * list observing it. When a feed is given, TFeeding joins as an observer and also sits in front of
 * the caller's progress hook. That lets it publish snapshots both at chunk starts and while a pipe
 * read waits. The feed holds one pending snapshot under a mutex for the window to take.
 */
#include "RecordingOverview.h"

#include <iterator>
#include <utility>

namespace ravelin {
namespace {

// Feeds the feed as the walk goes: it counts what the snapshots count, and
// looks at the clock once a chunk, and while the walk waits for a pipe's
// data, between the slices of the wait.
class TFeeding final : public TStreamObserver, public TRunProgress {
public:
    TFeeding(TOverviewFeed& feed, const TChunkMapCollector& map, TProblemList& problems,
             TRunProgress& progress)
        : feed_(feed), map_(map), problems_(problems), progress_(progress)
    {
    }

    // Checks the clock before deferring to the caller's hook, so a walk blocked on a pipe still
    // publishes.
    bool KeepGoing(const TRunProgressFacts& facts) override
    {
        PublishWhenDue();
        return progress_.KeepGoing(facts);
    }
    void ChunkFound(const TChunkFacts& chunk) override
    {
        PublishWhenDue();
        ++chunks_;
        // Zero chunks are left out of the eight-bit count.
        eightBit_ += chunk.EightBitCount && !chunk.Zero ? 1 : 0;
    }
    void ProblemFound(const TProblem& problem) override
    {
        // This counts every problem, including those TProblemList drops past its limit.
        ++counts_[static_cast<std::size_t>(problem.Kind)];
    }
    bool TakesRecords() const noexcept override { return false; }

    void PublishWhenDue()
    {
        if (const auto now = std::chrono::steady_clock::now(); feed_.Due(now))
            Publish(now);
    }
    void Publish(std::chrono::steady_clock::time_point now)
    {
        TOverviewSnapshot snapshot;
        snapshot.Map = map_.Map();
        std::vector<TProblem>& kept = problems_.Kept();
        // Only problems kept since the last publish are copied; once the list reaches its limit,
        // none are added.
        snapshot.Problems.assign(kept.begin() + static_cast<std::ptrdiff_t>(published_),
                                 kept.end());
        published_ = kept.size();
        snapshot.ProblemCounts = counts_;
        snapshot.Chunks = chunks_;
        snapshot.EightBitChunks = eightBit_;
        feed_.Publish(std::move(snapshot), now);
    }

private:
    TOverviewFeed& feed_;
    const TChunkMapCollector& map_;
    TProblemList& problems_;
    TRunProgress& progress_;
    std::size_t published_ = 0;
    std::array<std::int64_t, ProblemTable.size()> counts_{};
    std::int64_t chunks_ = 0;
    std::int64_t eightBit_ = 0;
};

} // namespace

void TProblemList::ProblemFound(const TProblem& problem)
{
    // Problems past the limit are dropped silently; only the counts still see them.
    if (kept_.size() < limit_)
        kept_.push_back(problem);
}

std::optional<TOverviewSnapshot> TOverviewFeed::Take()
{
    const std::lock_guard lock(lock_);
    // Taking the snapshot leaves nothing pending, so the next Take returns none until a new
    // publish.
    return std::exchange(pending_, std::nullopt);
}

void TOverviewFeed::Publish(TOverviewSnapshot snapshot, std::chrono::steady_clock::time_point now)
{
    // next_ is used only on the walk's side, by Due and Publish, so it is set outside the lock.
    next_ = now + interval_;
    const std::lock_guard lock(lock_);
    // Problems not taken yet stay, ahead of the new ones.
    if (pending_)
        snapshot.Problems.insert(snapshot.Problems.begin(),
                                 std::make_move_iterator(pending_->Problems.begin()),
                                 std::make_move_iterator(pending_->Problems.end()));
    pending_ = std::move(snapshot);
}

TRecordingOverview TakeOverview(std::string_view fileName, TRunProgress& progress,
                                TOverviewFeed* feed, TWalkReads reads)
{
    TRecordingOverview overview;
    TChunkMapCollector map;
    TProblemList problems;
    TStreamObservers observers;
    observers.Add(map);
    observers.Add(problems);
    std::optional<TFeeding> feeding;
    TRunProgress* asked = &progress;
    if (feed) {
        feeding.emplace(*feed, map, problems, progress);
        observers.Add(*feeding);
        asked = &*feeding;
    }
    // Walks from chunk 0 to the end, opening the file by its name.
    overview.Walk = WalkRecording({fileName, -1, "0", std::nullopt, reads}, observers, asked);
    overview.Verdict = JudgeRecording(overview.Walk);
    overview.Map = map.Map();
    // The last problems go with the overview itself; the feed has handed
    // on the ones before.
    overview.Problems = std::move(problems.Kept());
    return overview;
}

} // namespace ravelin
