#include "OverviewWalk.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace ravelin {

// The walk's hold, asked on the walk's thread, and what the walk hands over.
struct TOverviewWalk::TShared final : TRunProgress {
    bool KeepGoing(const TRunProgressFacts& facts) override
    {
        Done = facts.ChunksDone;
        Held = facts.ChunksHeld.value_or(-1);
        Waiting = facts.Waiting;
        return !Stop;
    }

    std::atomic<std::int64_t> Done = 0;
    std::atomic<std::int64_t> Held = -1;
    std::atomic<bool> Waiting = false;
    std::atomic<bool> Stop = false;
    TOverviewFeed Feed;

    std::mutex Lock;
    std::condition_variable Ended;
    bool Over = false;
    std::optional<TRecordingOverview> Result;
};

TOverviewWalk::TOverviewWalk(std::string fileName) : shared_(std::make_shared<TShared>())
{
    std::thread([shared = shared_, name = std::move(fileName)] {
        std::optional<TRecordingOverview> overview;
        try {
            overview = TakeOverview(name, *shared, &shared->Feed);
        } catch (const std::exception& error) {
            // Only a failed allocation leaves the walk: it shows as a failed
            // open would, with its reason.
            overview.emplace();
            overview->Verdict.Kind = TVerdictKind::NotOpened;
            overview->Verdict.Reason = error.what();
        }
        const std::lock_guard lock(shared->Lock);
        shared->Result = std::move(overview);
        shared->Over = true;
        shared->Ended.notify_all();
    }).detach();
}

TOverviewWalk::~TOverviewWalk()
{
    Cancel();
}

void TOverviewWalk::Cancel()
{
    shared_->Stop = true;
}

TOverviewWalk::TProgress TOverviewWalk::Progress() const
{
    const std::int64_t held = shared_->Held;
    return {shared_->Done, held < 0 ? std::nullopt : std::optional(held), shared_->Waiting};
}

std::optional<TOverviewSnapshot> TOverviewWalk::TakeSnapshot()
{
    return shared_->Feed.Take();
}

std::optional<TRecordingOverview> TOverviewWalk::TakeResult()
{
    const std::lock_guard lock(shared_->Lock);
    return std::exchange(shared_->Result, std::nullopt);
}

void TOverviewWalk::Wait()
{
    std::unique_lock lock(shared_->Lock);
    shared_->Ended.wait(lock, [this] { return shared_->Over; });
}

} // namespace ravelin
