#pragma once

#include "analysis/ChunkMap.h"
#include "analysis/StreamFacts.h"
#include "analysis/StreamSummary.h"
#include "interfaces/RunProgress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

// The problems of a walk in stream order, the first `limit` of them kept and
// all of them counted: a recording damaged throughout would otherwise hold
// a problem for every chunk in memory.
class TProblemList final : public TStreamObserver {
public:
    static constexpr std::size_t DefaultLimit = 50'000;

    explicit TProblemList(std::size_t limit = DefaultLimit) : limit_(limit) {}

    void ProblemFound(const TProblem& problem) override;

    std::vector<TProblem>& Kept() noexcept { return kept_; }
    std::int64_t Found() const noexcept { return found_; }

private:
    std::size_t limit_;
    std::vector<TProblem> kept_;
    std::int64_t found_ = 0;
};

// A whole recording at a glance, from one walk from its first chunk to its
// end: what ravelin-dump --summary and --check report of it, and its map.
struct TRecordingOverview {
    // The system's reason when the file did not open; nothing else is set.
    std::optional<std::string> OpenFailure;
    TStreamSummary Summary;
    TChunkMap Map;
    std::vector<TProblem> Problems; // the first TProblemList::DefaultLimit
    std::int64_t ProblemsFound = 0;
    std::optional<TChunkAt> Series3Master;
    // The progress hook ended the walk: what it holds is of the chunks before.
    bool Stopped = false;
};

// Walks the file named (a .ty file or a .tmf archive, a pipe or a FIFO) to
// its end, asking progress before each chunk.
TRecordingOverview WalkRecording(std::string_view fileName, TRunProgress& progress);

} // namespace ravelin
