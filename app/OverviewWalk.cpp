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
    std::atomic<bool> EveryByte = false;
    TOverviewFeed Feed;
    TOverviewFeed EveryByteFeed;

    std::mutex Lock;
    std::condition_variable Ended;
    bool Over = false;
    std::optional<TRecordingOverview> Tables;
    std::optional<TRecordingOverview> Result;
    std::optional<std::int64_t> CancelledAt;
};

namespace {

// Whether a walk of every byte can add to what the tables told: not where
// they were not read to the end (a stop, a read error) or there was nothing
// to read.
bool EveryByteToRead(const TVerdict& tables)
{
    switch (tables.Kind) {
    case TVerdictKind::TablesSound:
    case TVerdictKind::Damaged:
    case TVerdictKind::NotJudged: return tables.TablesOnly;
    default: return false;
    }
}

} // namespace

// The tables first, then every byte: the second overview is the result,
// unless it was cancelled, when the first one stands.
TRecordingOverview TOverviewWalk::WalkTwice(const std::string& name, TShared& shared,
                                            const std::function<void()>& betweenPasses)
{
    TRecordingOverview tables = TakeOverview(name, shared, &shared.Feed, TWalkReads::Tables);
    if (!EveryByteToRead(tables.Verdict) || shared.Stop)
        return tables;
    {
        const std::lock_guard lock(shared.Lock);
        shared.Tables = tables;
    }
    shared.EveryByte = true;
    if (betweenPasses)
        betweenPasses();
    TRecordingOverview whole = TakeOverview(name, shared, &shared.EveryByteFeed);
    if (whole.Verdict.Kind != TVerdictKind::Stopped)
        return whole;
    const std::lock_guard lock(shared.Lock);
    shared.CancelledAt = whole.Verdict.Chunks;
    return tables;
}

TOverviewWalk::TOverviewWalk(std::string fileName, std::function<void()> betweenPasses)
    : shared_(std::make_shared<TShared>())
{
    std::thread([shared = shared_, name = std::move(fileName), between = std::move(betweenPasses)] {
        std::optional<TRecordingOverview> overview;
        try {
            overview = WalkTwice(name, *shared, between);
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

bool TOverviewWalk::ReadingEveryByte() const noexcept
{
    return shared_->EveryByte;
}

std::optional<TOverviewSnapshot> TOverviewWalk::TakeSnapshot()
{
    return shared_->Feed.Take();
}

std::optional<TOverviewSnapshot> TOverviewWalk::TakeEveryByteSnapshot()
{
    return shared_->EveryByteFeed.Take();
}

std::optional<TRecordingOverview> TOverviewWalk::TakeTablesResult()
{
    const std::lock_guard lock(shared_->Lock);
    return std::exchange(shared_->Tables, std::nullopt);
}

std::optional<TRecordingOverview> TOverviewWalk::TakeResult()
{
    const std::lock_guard lock(shared_->Lock);
    return std::exchange(shared_->Result, std::nullopt);
}

std::optional<std::int64_t> TOverviewWalk::EveryByteCancelledAt() const
{
    const std::lock_guard lock(shared_->Lock);
    return shared_->CancelledAt;
}

void TOverviewWalk::Wait()
{
    std::unique_lock lock(shared_->Lock);
    shared_->Ended.wait(lock, [this] { return shared_->Over; });
}

} // namespace ravelin
