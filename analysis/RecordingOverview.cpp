#include "RecordingOverview.h"

namespace ravelin {

void TProblemList::ProblemFound(const TProblem& problem)
{
    if (kept_.size() < limit_)
        kept_.push_back(problem);
}

TRecordingOverview TakeOverview(std::string_view fileName, TRunProgress& progress)
{
    TRecordingOverview overview;
    TChunkMapCollector map;
    TProblemList problems;
    TStreamObservers observers;
    observers.Add(map);
    observers.Add(problems);
    overview.Walk =
        WalkRecording({fileName, -1, "0", std::nullopt, TWalkReads::Whole}, observers, &progress);
    overview.Verdict = JudgeRecording(overview.Walk);
    overview.Map = map.Map();
    overview.Problems = std::move(problems.Kept());
    return overview;
}

} // namespace ravelin
