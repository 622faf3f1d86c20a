#include "RecordingOverview.h"

#include "analysis/StreamWalk.h"
#include "interfaces/MessageSink.h"
#include "run/RunStream.h"

namespace ravelin {
namespace {

// The walk's messages are kept for the overview to show: a read failure is
// in the summary already, so only the reason of a failed open is wanted.
class TKeptOpenFailure final : public TMessageSink {
public:
    void ShowOpenFailure(std::string_view, std::string_view reason) override
    {
        Reason.assign(reason);
    }
    void ShowReadFailure(std::string_view, std::string_view) override {}

    std::string Reason;
};

} // namespace

void TProblemList::ProblemFound(const TProblem& problem)
{
    ++found_;
    if (kept_.size() < limit_)
        kept_.push_back(problem);
}

TRecordingOverview WalkRecording(std::string_view fileName, TRunProgress& progress)
{
    TRecordingOverview overview;
    TKeptOpenFailure messages;
    const auto stream = TRunStream::Open({fileName}, "0", messages, &progress, std::nullopt);
    if (!stream) {
        overview.OpenFailure = messages.Reason;
        return overview;
    }
    TSummaryCollector summary;
    TChunkMapCollector map;
    TProblemList problems;
    TStreamObservers observers;
    observers.Add(summary);
    observers.Add(map);
    observers.Add(problems);
    const TWalkEnd end = WalkStream(*stream, std::nullopt, observers);

    overview.Summary = summary.Summary();
    if (const TArchiveContents* archive = stream->Archive())
        overview.Summary.Archive = *archive;
    overview.Map = map.Map();
    overview.Problems = std::move(problems.Kept());
    overview.ProblemsFound = problems.Found();
    overview.Series3Master = end.Series3Master;
    overview.Stopped = !end.StreamEnded && end.ReadError == 0;
    return overview;
}

} // namespace ravelin
