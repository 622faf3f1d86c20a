#include "FileJob.h"

#include "base/Exceptions.h"
#include "cli/StopSignals.h"
#include "cli/TerminalText.h"
#include "cli/ToolExit.h"
#include "stream/StreamSource.h"

#include <cstring>
#include <utility>

#include <unistd.h>

namespace ravelin {
namespace {

// A verdict that leaves the file's figures as they are: a table row shows
// them alone.
bool FiguresSuffice(const TVerdict& verdict) noexcept
{
    return verdict.Kind == TVerdictKind::Sound || verdict.Kind == TVerdictKind::TablesSound ||
           verdict.Kind == TVerdictKind::Damaged || verdict.Kind == TVerdictKind::NotJudged;
}

} // namespace

TShelfResults::TShelfResults(std::size_t files, bool check, bool rows)
    : check_(check), status_(ExitListed), rows_(rows ? files : 0)
{
}

void TShelfResults::FileDone(std::size_t index, std::string_view name, const TVerdict& verdict,
                             const TStreamSummary* summary)
{
    const std::lock_guard lock(mutex_);
    status_ = WorseExitStatus(status_, VerdictExitStatus(verdict, check_));
    if (index < rows_.size())
        rows_[index] =
            TSummaryRow{name, summary ? std::optional(SummaryFigures(*summary)) : std::nullopt,
                        FiguresSuffice(verdict) ? std::string() : VerdictText(verdict)};
}

void TShelfResults::ConvertFailed(std::string message)
{
    const std::lock_guard lock(mutex_);
    if (!convertError_)
        convertError_ = std::move(message);
}

int TShelfResults::ExitStatus() const
{
    const std::lock_guard lock(mutex_);
    return status_;
}

std::optional<std::string> TShelfResults::ConvertError() const
{
    const std::lock_guard lock(mutex_);
    return convertError_;
}

void TShelfResults::PrintTable(TOutputBuffer& out) const
{
    const std::lock_guard lock(mutex_);
    TSummaryTable table(out);
    for (const std::optional<TSummaryRow>& row : rows_)
        if (row)
            table.Row(*row);
    table.Total();
}

bool TJobProgress::KeepGoing(const TRunProgressFacts& facts)
{
    shelf_.Status.Reading(job_, facts.BytesRead);
    return !StopAsked() && shelf_.Output.Error() == 0;
}

void TFileMessages::Say(const std::string& line)
{
    out_.Flush();
    err_.Write(std::string(ProgramName) + ": " + line + "\n");
}

TFileJob::TFileJob(const TShelfWalk& shelf, const TRecording& file, std::size_t index,
                   std::size_t job, TJobGate& gate)
    : shelf_(shelf), file_(file), index_(index), job_(job), outSink_(shelf.Output, index, false),
      errSink_(shelf.Output, index, true), out_(outSink_), messages_(out_, errSink_),
      progress_(shelf, job, gate),
      check_(out_, shelf.Options.Json, shelf.Shelf ? file.Name : std::string_view()), pacing_(out_)
{
    if (shelf.Options.Check)
        observers_.Add(check_);
    if (shelf.Options.Check && shelf.Paced)
        observers_.Add(pacing_);
}

void TFileJob::Run()
{
    try {
        if (file_.Empty) {
            verdict_ = NoRecordingsVerdict(NoRecordingsText());
            messages_.Say(QuoteName(file_.Name) + ": " + verdict_.Reason);
        } else if (file_.OpenError != 0) {
            // A folder that could not be opened or read is named as grep -r
            // names one, and judged as a file that does not open.
            verdict_.Kind = TVerdictKind::NotOpened;
            verdict_.Reason = std::strerror(file_.OpenError);
            messages_.Say(QuoteName(file_.Name) + ": " + verdict_.Reason);
        } else if (!Walk()) {
            // A stop came first: the file is not begun, and says nothing.
            shelf_.Output.Finish(index_);
            return;
        }
        Report();
    } catch (const EConvertError& error) {
        // The offset is the only text a walk converts.
        convertError_ = NotANumber(error.Message(), "--offset");
        verdict_.Kind = TVerdictKind::Stopped;
    } catch (const EAbort&) {
        // Standard output failed; the run says so once all jobs are done.
        verdict_.Kind = TVerdictKind::Stopped;
    }
    shelf_.Input.Done(index_);
    Finish();
}

bool TFileJob::Walk()
{
    bool turn = true;
    {
        const TBlockingCall wait(&progress_);
        turn = shelf_.Input.AwaitTurn(index_);
    }
    if (!turn)
        return false;
    const bool input = file_.Name == "-";
    const auto start = input ? TStandardInput::PositionedStart() : std::nullopt;
    TWalkRequest request{file_.Name, input ? STDIN_FILENO : -1, shelf_.Options.Settings.OffsetText,
                         shelf_.Count,
                         shelf_.Options.Quick ? TWalkReads::Tables : TWalkReads::Whole};
    // The files walked at once share the reads the disk serves best, and the
    // cores.
    request.TableDepth = TableReadDepth(shelf_.Jobs);
    request.TableFetch = TableFetchKind(shelf_.Jobs);
    walker_.emplace(request, observers_, &progress_);
    begun_ = true;
    const TRecordingWalk recording = walker_->Walk();
    if (start)
        TStandardInput::PlaceAfter(*start, recording);
    shelf_.Input.Done(index_);
    Conclude(recording);
    return true;
}

void TFileJob::Stop()
{
    if (!begun_) {
        shelf_.Output.Finish(index_);
        return;
    }
    try {
        Conclude(walker_->SoFar());
        Report();
    } catch (const EAbort&) {
        verdict_.Kind = TVerdictKind::Stopped;
    }
    Finish();
}

void TFileJob::Conclude(const TRecordingWalk& recording)
{
    verdict_ = JudgeRecording(recording);
    // A pipe cannot skip: a quick walk reads it whole, and says so, unless
    // there was nothing to read (an empty file, or empty input).
    if (shelf_.Options.Quick && recording.OpenError == 0 && !recording.End.TablesOnly &&
        recording.End.Chunks > 0)
        messages_.Say(QuoteName(file_.Name) +
                      ": read whole: --quick skips only in a file read at positions, not a pipe");
    if (verdict_.Kind == TVerdictKind::NotOpened) {
        messages_.Say(OpenFailureText(file_.Name, verdict_.Reason));
        return;
    }
    if (recording.End.Series3Master && shelf_.Options.Check)
        check_.Series3Found(*recording.End.Series3Master);
    summary_ = recording.Summary;
}

// What a file's walk puts out after its problems: --check's verdict line for
// a shelf, and for one file when it was stopped; --summary's object, or why
// there is none, for every file, and for one file its text (a shelf's table
// comes after the last file). As JSON, --check ends every file with its
// verdict's object. A file that could
// not be read, or had nothing to judge, says so on standard error too.
void TFileJob::Report()
{
    const TDumpOptions& options = shelf_.Options;
    const std::string_view named = shelf_.Shelf ? file_.Name : std::string_view();
    const bool stopped = verdict_.Kind == TVerdictKind::Stopped;
    if (options.Check && (shelf_.Shelf || options.Json || stopped))
        PrintVerdict(out_, verdict_, options.Json, options.Json ? named : file_.Name);
    if (options.Summary && options.Json) {
        if (summary_)
            PrintSummary(out_, *summary_, true, named);
        else
            PrintSummaryFailure(out_, verdict_.Reason, named);
    } else if (options.Summary && !shelf_.Shelf && summary_) {
        if (options.Check && (verdict_.ProblemTotal() > 0 || stopped))
            out_.Append('\n');
        PrintSummary(out_, *summary_, false);
    }
    if (verdict_.Kind == TVerdictKind::NotRead)
        messages_.Say(ReadFailureText(file_.Name, verdict_.Reason));
    if (const auto& shrank = verdict_.Shrank)
        messages_.Say(ReadFailureText(file_.Name, ShrinkText(*shrank)));
    // Nothing to judge is said as a failure is, for one file too.
    if (verdict_.Kind == TVerdictKind::NothingRead)
        messages_.Say(QuoteName(file_.Name) + ": " + VerdictText(verdict_));
}

void TFileJob::Finish()
{
    out_.Flush();
    shelf_.Status.FileDone(job_, verdict_.Kind);
    if (convertError_)
        shelf_.Results.ConvertFailed(*convertError_);
    shelf_.Results.FileDone(index_, file_.Name, verdict_, summary_ ? &*summary_ : nullptr);
    shelf_.Output.Finish(index_);
}

} // namespace ravelin
