#pragma once

#include "analysis/ChunkMap.h"
#include "analysis/RecordingWalk.h"
#include "analysis/StreamObserver.h"
#include "analysis/Verdict.h"
#include "interfaces/RunProgress.h"

#include <cstddef>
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

// Walks the file named (a .ty file or a .tmf archive, a pipe or a FIFO) to
// its end, asking progress before each chunk.
TRecordingOverview TakeOverview(std::string_view fileName, TRunProgress& progress);

} // namespace ravelin
