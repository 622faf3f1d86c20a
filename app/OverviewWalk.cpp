#include "OverviewWalk.h"

#include "stream/StreamSource.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include <sys/stat.h>

namespace ravelin {
namespace {

// One walk's progress, as its last question told it; the stop is both
// walks' own.
struct TWalkProgress final : TRunProgress {
    explicit TWalkProgress(const std::atomic<bool>& stop) : Stop(stop) {}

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
    const std::atomic<bool>& Stop;
};

// Whether every byte adds to what the tables told: not where they were not
// read to the end (a stop, a read error) or there was nothing to read.
bool EveryByteToRead(const TVerdict& tables)
{
    switch (tables.Kind) {
    case TVerdictKind::TablesSound:
    case TVerdictKind::Damaged:
    case TVerdictKind::NotJudged: return tables.TablesOnly;
    default: return false;
    }
}

// Whether the file's record tables can be read alone: a file read at
// positions, not a pipe, which one walk's reads would split with another's.
bool TablesAlone(const std::string& name)
{
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 &&
           ReadAtPositions(S_ISREG(status.st_mode), status.st_size);
}

} // namespace

// What the walks hand over, and their stop.
struct TOverviewWalk::TShared {
    std::atomic<bool> Stop = false;
    // The record tables, and beside them every byte; a pipe's one walk is
    // the first.
    TWalkProgress First{Stop};
    TWalkProgress EveryByte{Stop};
    std::atomic<bool> TwoWalks = false;
    TOverviewFeed Feed;
    TOverviewFeed EveryByteFeed;

    std::mutex Lock;
    std::condition_variable Ended;
    bool Over = false;
    std::optional<TRecordingOverview> Tables;
    std::optional<TRecordingOverview> Result;
    std::optional<std::int64_t> CancelledAt;
};

// A file read at positions is walked twice at once: its tables answer in a
// fraction of the time every byte takes, and reading every byte beside them
// makes the whole overview no later than one walk would. The whole file's
// overview is the result, unless it was cancelled, when the tables' stands.
TRecordingOverview TOverviewWalk::WalkTwice(const std::string& name, TShared& shared,
                                            const std::function<void()>& beforeEveryByte)
{
    if (!TablesAlone(name))
        return TakeOverview(name, shared.First, &shared.Feed);
    shared.TwoWalks = true;
    std::optional<TRecordingOverview> whole;
    std::exception_ptr wholeFailed;
    std::thread everyByte([&] {
        try {
            if (beforeEveryByte)
                beforeEveryByte();
            whole = TakeOverview(name, shared.EveryByte, &shared.EveryByteFeed);
        } catch (...) {
            wholeFailed = std::current_exception();
        }
    });
    std::optional<TRecordingOverview> tables;
    std::exception_ptr tablesFailed;
    try {
        tables = TakeOverview(name, shared.First, &shared.Feed, TWalkReads::Tables);
    } catch (...) {
        // The other walk's thread is waited for before the failure goes on.
        tablesFailed = std::current_exception();
    }
    const bool answered = tables && EveryByteToRead(tables->Verdict);
    if (answered) {
        const std::lock_guard lock(shared.Lock);
        shared.Tables = tables;
    }
    everyByte.join();
    for (const std::exception_ptr& failed : {tablesFailed, wholeFailed})
        if (failed)
            std::rethrow_exception(failed);
    if (whole->Verdict.Kind != TVerdictKind::Stopped || !answered)
        return std::move(*whole);
    const std::lock_guard lock(shared.Lock);
    shared.CancelledAt = whole->Verdict.Chunks;
    return std::move(*tables);
}

TOverviewWalk::TOverviewWalk(std::string fileName, std::function<void()> beforeEveryByte)
    : shared_(std::make_shared<TShared>())
{
    std::thread([shared = shared_, name = std::move(fileName),
                 before = std::move(beforeEveryByte)] {
        std::optional<TRecordingOverview> overview;
        try {
            overview = WalkTwice(name, *shared, before);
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

// The longer walk's: every byte's, beside the tables.
TOverviewWalk::TProgress TOverviewWalk::Progress() const
{
    const TWalkProgress& walk = shared_->TwoWalks ? shared_->EveryByte : shared_->First;
    const std::int64_t held = walk.Held;
    return {walk.Done, held < 0 ? std::nullopt : std::optional(held), walk.Waiting};
}

bool TOverviewWalk::ReadingEveryByte() const noexcept
{
    return shared_->TwoWalks;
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
