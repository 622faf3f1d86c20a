#include "ShelfWalk.h"

#include "analysis/RecordingWalk.h"
#include "analysis/Verdict.h"
#include "base/Exceptions.h"
#include "base/IntegerText.h"
#include "cli/JsonWriter.h"
#include "cli/OutputBuffer.h"
#include "cli/StatusLine.h"
#include "cli/StopSignals.h"
#include "cli/TerminalText.h"
#include "cli/ToolExit.h"
#include "cli/walks/CheckPrinter.h"
#include "cli/walks/OrderedOutput.h"
#include "cli/walks/Recordings.h"
#include "cli/walks/SummaryPrinter.h"
#include "interfaces/RunProgress.h"
#include "stream/StreamSource.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace ravelin {
namespace {

// What the files walked later may keep of their output, all together, while
// an earlier one is walked.
constexpr std::size_t KeptBudget = std::size_t{4} << 20;

// How one file's walk ended.
struct TFileWalk {
    TVerdict Verdict;
    std::optional<TStreamSummary> Summary;   // when the file opened
    std::optional<std::string> ConvertError; // the offset text's
};

// A file's messages go to standard error in the files' order, after what
// the file wrote to standard output.
class TFileMessages {
public:
    TFileMessages(TOutputBuffer& out, TOutputSink& err) : out_(out), err_(err) {}

    void Say(const std::string& line)
    {
        out_.Flush();
        err_.Write(std::string(ProgramName) + ": " + line + "\n");
    }

private:
    TOutputBuffer& out_;
    TOutputSink& err_;
};

// A job's hold on its walk: Ctrl-C, and output that failed, end it; what it
// reads goes to the status line.
class TJobProgress final : public TRunProgress {
public:
    TJobProgress(TStatusLine& status, std::size_t job, const TOrderedOutput& output)
        : status_(status), job_(job), output_(output)
    {
    }
    bool KeepGoing(const TRunProgressFacts& facts) override
    {
        status_.Reading(job_, facts.BytesRead);
        return !StopAsked() && output_.Error() == 0;
    }

private:
    TStatusLine& status_;
    std::size_t job_;
    const TOrderedOutput& output_;
};

// On a terminal each problem shows as it is found, as the listing's lines
// do, rather than when its file is done.
class TProblemPacing final : public TStreamObserver {
public:
    explicit TProblemPacing(TOutputBuffer& out) : out_(out) {}
    void ProblemFound(const TProblem&) override { out_.Flush(); }
    bool TakesRecords() const noexcept override { return false; }

private:
    TOutputBuffer& out_;
};

// A verdict that leaves the file's figures as they are: a table row shows
// them alone.
bool FiguresSuffice(const TVerdict& verdict) noexcept
{
    return verdict.Kind == TVerdictKind::Sound || verdict.Kind == TVerdictKind::TablesSound ||
           verdict.Kind == TVerdictKind::Damaged || verdict.Kind == TVerdictKind::NotJudged;
}

struct TShelfWalk {
    const TDumpOptions& Options;
    std::optional<std::int64_t> Count;
    bool Shelf;       // more than one stream: lines and objects name their file
    bool Paced;       // standard output is a terminal
    std::size_t Jobs; // files walked at once
    TOrderedOutput& Output;
    TStatusLine& Status;

    TFileWalk Walk(const TRecording& file, std::size_t index, std::size_t job) const;
    TFileWalk WalkFile(const TRecording& file, std::size_t job, TOutputBuffer& out,
                       TFileMessages& messages) const;
    void Report(const TFileWalk& walk, const TRecording& file, TOutputBuffer& out) const;
};

TFileWalk TShelfWalk::Walk(const TRecording& file, std::size_t index, std::size_t job) const
{
    TOrderedSink outSink(Output, index, false);
    TOrderedSink errSink(Output, index, true);
    TOutputBuffer out(outSink);
    TFileMessages messages(out, errSink);
    TFileWalk walk;
    try {
        walk = WalkFile(file, job, out, messages);
        Report(walk, file, out);
        if (walk.Verdict.Kind == TVerdictKind::NotRead)
            messages.Say(ReadFailureText(file.Name, walk.Verdict.Reason));
        if (const auto& shrank = walk.Verdict.Shrank)
            messages.Say(ReadFailureText(file.Name, ShrinkText(*shrank)));
        // Nothing to judge is said as a failure is, for one file too.
        if (walk.Verdict.Kind == TVerdictKind::NothingRead)
            messages.Say(QuoteName(file.Name) + ": " + VerdictText(walk.Verdict));
    } catch (const EConvertError& error) {
        // The offset is the only text a walk converts.
        walk.ConvertError = NotANumber(error.Message(), "--offset");
        walk.Verdict.Kind = TVerdictKind::Stopped;
    } catch (const EAbort&) {
        // Standard output failed; the run says so once all jobs are done.
        walk.Verdict.Kind = TVerdictKind::Stopped;
    }
    out.Flush();
    Status.FileDone(job, walk.Verdict.Kind);
    Output.Finish(index);
    return walk;
}

TFileWalk TShelfWalk::WalkFile(const TRecording& file, std::size_t job, TOutputBuffer& out,
                               TFileMessages& messages) const
{
    TFileWalk walk;
    if (file.Empty) {
        walk.Verdict = NoRecordingsVerdict(*file.Empty);
        messages.Say(QuoteName(file.Name) + ": " + walk.Verdict.Reason);
        return walk;
    }
    // A folder that could not be opened or read is named as grep -r names
    // one, and judged as a file that does not open.
    if (file.OpenError != 0) {
        walk.Verdict.Kind = TVerdictKind::NotOpened;
        walk.Verdict.Reason = std::strerror(file.OpenError);
        messages.Say(QuoteName(file.Name) + ": " + walk.Verdict.Reason);
        return walk;
    }
    TJobProgress progress(Status, job, Output);
    TCheckPrinter check(out, Options.Json, Shelf ? file.Name : std::string_view());
    TProblemPacing pacing(out);
    TStreamObservers observers;
    if (Options.Check)
        observers.Add(check);
    if (Options.Check && Paced)
        observers.Add(pacing);
    TWalkRequest request{file.Name, file.Name == "-" ? STDIN_FILENO : -1,
                         Options.Settings.OffsetText, Count,
                         Options.Quick ? TWalkReads::Tables : TWalkReads::Whole};
    // The files walked at once share the reads the disk serves best, and
    // the cores.
    request.TableDepth = TableReadDepth(Jobs);
    request.TableFetch = TableFetchKind(Jobs);
    const TRecordingWalk recording = WalkRecording(request, observers, &progress);
    walk.Verdict = JudgeRecording(recording);
    // A pipe cannot skip: a quick walk reads it whole, and says so, unless
    // there was nothing to read (an empty file, or empty input).
    if (Options.Quick && recording.OpenError == 0 && !recording.End.TablesOnly &&
        recording.End.Chunks > 0)
        messages.Say(QuoteName(file.Name) +
                     ": read whole: --quick skips only in a file read at positions, not a pipe");
    if (walk.Verdict.Kind == TVerdictKind::NotOpened) {
        messages.Say(OpenFailureText(file.Name, walk.Verdict.Reason));
        return walk;
    }
    if (recording.End.Series3Master && Options.Check)
        check.Series3Found(*recording.End.Series3Master);
    walk.Summary = recording.Summary;
    return walk;
}

// What a file's walk puts out after its problems: for one FILE the summary
// as it always was; for several, --check's verdict line and --summary's
// object (the table comes after the last file). As JSON, --check ends every
// file with its verdict's object.
void TShelfWalk::Report(const TFileWalk& walk, const TRecording& file, TOutputBuffer& out) const
{
    if (Options.Check && (Shelf || Options.Json))
        PrintVerdict(out, walk.Verdict, Options.Json, Shelf ? file.Name : std::string_view());
    if (!Shelf) {
        if (Options.Summary && walk.Summary) {
            if (!Options.Json && Options.Check && walk.Verdict.ProblemTotal() > 0)
                out.Append('\n');
            PrintSummary(out, *walk.Summary, Options.Json);
        }
        return;
    }
    if (Options.Summary && Options.Json) {
        if (walk.Summary) {
            PrintSummary(out, *walk.Summary, true, file.Name);
        } else {
            // A file with no summary says why, so that every file has its line.
            TJsonWriter json(out);
            json.BeginObject()
                .String("type", "summary")
                .Name("file", file.Name)
                .String("open_error", walk.Verdict.Reason)
                .EndObject();
            out.Append('\n');
        }
    }
}

std::optional<std::int64_t> TotalBytes(const std::vector<TRecording>& files)
{
    std::int64_t total = 0;
    for (const TRecording& file : files) {
        if (!file.Bytes && !file.Empty)
            return std::nullopt;
        total += file.Bytes.value_or(0);
    }
    return total;
}

std::size_t JobCount(unsigned asked, std::size_t files)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min<std::size_t>(asked > 0 ? asked : cores, files));
}

} // namespace

int RunWalks(const TDumpOptions& options, int outFd, int errFd)
{
    const TDisplaySettings& settings = options.Settings;
    std::optional<std::int64_t> count;
    try {
        if (options.CountGiven && !options.Run.AllChunks)
            count = std::max<std::int64_t>(0, StrToInt(settings.CountText));
    } catch (const EConvertError& error) {
        WriteAll(errFd, ErrorLine(NotANumber(error.Message(), "--count")), StopAsked);
        return ExitUsage;
    }

    const std::vector<TRecording> files = FindRecordings(options.Files);
    const bool shelf = options.WithFileName || IsShelf(options.Files);
    const std::size_t jobs = JobCount(options.Jobs, files.size());
    TStatusLine status(errFd, StatusLineWanted(errFd, options.Quiet || options.NoProgress),
                       StopAsked, shelf ? static_cast<std::int64_t>(files.size()) : 0,
                       TotalBytes(files), jobs);
    TOrderedOutput output(outFd, status, StopAsked, KeptBudget);
    const TShelfWalk walk{options, count, shelf, ::isatty(outFd) == 1, jobs, output, status};

    // None for a file not walked: a stop or a failed write came first.
    std::vector<std::optional<TFileWalk>> walks(files.size());
    std::atomic<std::size_t> next = 0;
    const auto work = [&](std::size_t job) {
        for (std::size_t index = next++; index < files.size(); index = next++) {
            // After Ctrl-C or a failed write, no file is begun.
            if (StopAsked() || output.Error() != 0)
                break;
            walks[index] = walk.Walk(files[index], index, job);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t job = 1; job < jobs; ++job)
        threads.emplace_back(work, job);
    work(0);
    for (std::thread& thread : threads)
        thread.join();

    if (shelf && options.Summary && !options.Json && !StopAsked() && output.Error() == 0) {
        std::vector<TSummaryRow> rows;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const TFileWalk& file = *walks[i];
            rows.push_back(
                {files[i].Name, file.Summary,
                 FiguresSuffice(file.Verdict) ? std::string() : VerdictText(file.Verdict)});
        }
        TOrderedSink sink(output, files.size(), false);
        TOutputBuffer out(sink);
        if (options.Check)
            out.Append('\n');
        PrintSummaryTable(out, rows);
        out.Flush();
    }
    status.End();

    if (const int signal = StopSignal())
        return ExitForSignal(signal);
    if (const int error = output.Error(); error != 0)
        return ReportOutputFailure(error, errFd);
    int code = ExitListed;
    for (const std::optional<TFileWalk>& file : walks) {
        if (!file)
            continue;
        if (file->ConvertError) {
            WriteAll(errFd, ErrorLine(*file->ConvertError), StopAsked);
            return ExitUsage;
        }
        code = WorseExitStatus(code, VerdictExitStatus(file->Verdict, options.Check));
    }
    return code;
}

} // namespace ravelin
