#pragma once

#include "analysis/ChunkMap.h"
#include "analysis/RecordingWalk.h"
#include "analysis/StreamObserver.h"
#include "analysis/Verdict.h"
#include "interfaces/RunProgress.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace ravelin {

// The problems of a walk in stream order, the first `limit` of them kept: a
// recording damaged throughout would otherwise hold a problem for every
// chunk in memory. The walk's summary counts them all.
class TProblemList final : public TStreamObserver {
public:
    static constexpr std::size_t DefaultLimit = 50'000;

    explicit TProblemList(std::size_t limit = DefaultLimit) : limit_(limit) {}

    void ProblemFound(const TProblem& problem) override;
    bool TakesRecords() const noexcept override { return false; }

    std::vector<TProblem>& Kept() noexcept { return kept_; }

private:
    std::size_t limit_;
    std::vector<TProblem> kept_;
};

// A whole recording at a glance, from one walk from its first chunk to its
// end: what ravelin-dump --summary and --check report of it, and its map.
struct TRecordingOverview {
    TRecordingWalk Walk;
    TVerdict Verdict;
    TChunkMap Map;
    std::vector<TProblem> Problems; // the first TProblemList::DefaultLimit
};

// What a walk has found so far, for a window that shows it while the walk
// goes on.
struct TOverviewSnapshot {
    TChunkMap Map;
    // The kept problems found since the snapshot before.
    std::vector<TProblem> Problems;
    // Every problem found so far, by kind; the chunks told so far, and how
    // many of them count their records in byte 0 alone.
    std::array<std::int64_t, ProblemTable.size()> ProblemCounts{};
    std::int64_t Chunks = 0;
    std::int64_t EightBitChunks = 0;
};

// Hands a walk's findings from the walk's thread to a window's. The walk
// copies what it found into a snapshot at the start of a chunk once the
// interval has passed since it last did (a copy of at most a map of 4,096
// bins and the problems new since then), and the window takes the latest
// under the lock.
class TOverviewFeed {
public:
    static constexpr std::chrono::milliseconds DefaultInterval{150};

    explicit TOverviewFeed(std::chrono::milliseconds interval = DefaultInterval)
        : interval_(interval)
    {
    }

    // The window's side: the findings since the snapshot last taken, if
    // there are any (their problems joined).
    std::optional<TOverviewSnapshot> Take();

    // The walk's side.
    bool Due(std::chrono::steady_clock::time_point now) const noexcept { return now >= next_; }
    void Publish(TOverviewSnapshot snapshot, std::chrono::steady_clock::time_point now);

private:
    std::chrono::milliseconds interval_;
    std::chrono::steady_clock::time_point next_{}; // the first snapshot is due at once
    std::mutex lock_;
    std::optional<TOverviewSnapshot> pending_;
};

// Walks the file named (a .ty file or a .tmf archive, a pipe or a FIFO) to
// its end, asking progress before each chunk, and feeding the feed, when
// given, as it goes. TWalkReads::Tables reads the record tables alone where
// the file is read at positions (the walk's TablesOnly says whether it did).
TRecordingOverview TakeOverview(std::string_view fileName, TRunProgress& progress,
                                TOverviewFeed* feed = nullptr,
                                TWalkReads reads = TWalkReads::Whole);

} // namespace ravelin
