/*
 * Walks every recording named on the command line on one or more threads, and turns the walks into
 * ordered output and an exit code. RunWalks reads --count, finds the files, and sets up a shared
 * status line and a TOrderedOutput that releases each file's output in the files' order. Threads
 * then take file indices from an atomic counter and call TShelfWalk::Walk, which opens the stream,
 * attaches the observers, records in a TFileWalk how the walk ended, and has Report write the
 * verdict or summary. After all threads join, the summary table follows as one more ordered slot,
 * and the exit code is picked from the walks' outcomes.
 */
#include "ShelfWalk.h"

#include "analysis/StreamSummary.h"
#include "analysis/StreamWalk.h"
#include "base/ErrorText.h"
#include "base/Exceptions.h"
#include "base/IntegerText.h"
#include "cli/CheckPrinter.h"
#include "cli/Dump.h"
#include "cli/JsonLines.h"
#include "cli/OrderedOutput.h"
#include "cli/OutputBuffer.h"
#include "cli/Recordings.h"
#include "cli/StatusLine.h"
#include "cli/StopSignals.h"
#include "cli/SummaryPrinter.h"
#include "cli/TerminalText.h"
#include "interfaces/MessageSink.h"
#include "interfaces/RunProgress.h"
#include "run/RunStream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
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
    // NotOpened comes from a failed open, NotRead from a read error during the walk, and
    // NoRecordings from a directory with nothing in it.
    enum class TEnd { Walked, NotOpened, NotRead, NoRecordings };
    TEnd End = TEnd::Walked;
    std::string Reason; // the system's, or why a directory stood for nothing
    std::int64_t Problems = 0;
    std::optional<TStreamSummary> Summary;
    std::optional<TChunkAt> Series3Master;   // where the Series 3 layout was met
    // Set only when Walk catches EConvertError; RunWalks reports the first one in the files'
    // order.
    std::optional<std::string> ConvertError; // the offset text's
};

// A file's messages go to standard error in the files' order, after what
// the file wrote to standard output.
class TFileMessages final : public TMessageSink {
public:
    TFileMessages(TOutputBuffer& out, TOutputSink& err) : out_(out), err_(err) {}

    void ShowOpenFailure(std::string_view fileName, std::string_view reason) override
    {
        // Kept so that Walk can put the system's reason into the verdict once Open has returned
        // nothing.
        Reason.assign(reason);
        Say(OpenFailureText(fileName, reason));
    }
    void ShowReadFailure(std::string_view fileName, std::string_view reason) override
    {
        Say(ReadFailureText(fileName, reason));
    }
    void Say(const std::string& line)
    {
        // Flushing the file's standard output first keeps its lines ahead of this message within
        // the file's ordered slot.
        out_.Flush();
        err_.Write(std::string(ProgramName) + ": " + line + "\n");
    }

    std::string Reason; // of a failed open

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
        // Passes the bytes read to the status line; returning false ends the walk on Ctrl-C or
        // once ordered output has recorded a write error.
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
    // Each problem's buffered lines go out at once instead of waiting for the file's end.
    void ProblemFound(const TProblem&) override { out_.Flush(); }

private:
    TOutputBuffer& out_;
};

// The end kind wins first, then the Series 3 layout, then the count: a walked file with Problems 1
// gives "1 problem", and with 0 it gives "sound".
std::string Verdict(const TFileWalk& walk)
{
    switch (walk.End) {
    case TFileWalk::TEnd::NotOpened: return "could not be opened: " + walk.Reason;
    case TFileWalk::TEnd::NotRead: return "could not be read: " + walk.Reason;
    case TFileWalk::TEnd::NoRecordings: return walk.Reason;
    case TFileWalk::TEnd::Walked: break;
    }
    if (walk.Series3Master)
        return "the Series 3 layout, not judged";
    if (walk.Problems == 0)
        return "sound";
    return std::to_string(walk.Problems) + (walk.Problems == 1 ? " problem" : " problems");
}

struct TShelfWalk {
    const TDumpOptions& Options;
    // Empty means every chunk is walked.
    std::optional<std::int64_t> Count;
    bool Shelf; // more than one stream: lines and objects name their file
    bool Paced; // standard output is a terminal
    TOrderedOutput& Output;
    TStatusLine& Status;

    TFileWalk Walk(const TRecording& file, std::size_t index, std::size_t job) const;
    void Report(const TFileWalk& walk, const TRecording& file, TOutputBuffer& out) const;
};

TFileWalk TShelfWalk::Walk(const TRecording& file, std::size_t index, std::size_t job) const
{
    // Both sinks write into the same slot `index`, one for standard output and one for standard
    // error, so a file's output stays together.
    TOrderedSink outSink(Output, index, false);
    TOrderedSink errSink(Output, index, true);
    TOutputBuffer out(outSink);
    TFileMessages messages(out, errSink);
    TFileWalk walk;
    try {
        if (file.Empty) {
            walk.End = TFileWalk::TEnd::NoRecordings;
            walk.Reason = *file.Empty;
            messages.Say(QuoteName(file.Name) + ": " + walk.Reason);
        } else {
            TJobProgress progress(Status, job, Output);
            const int descriptor = file.Name == "-" ? STDIN_FILENO : -1;
            const auto stream = TRunStream::Open(
                {file.Name, descriptor}, Options.Settings.OffsetText, messages, &progress, Count);
            if (stream) {
                // On a shelf the check printer gets the file name so that its lines name their
                // file.
                TCheckPrinter check(out, Options.Json, Shelf ? file.Name : std::string_view());
                TSummaryCollector summary;
                TProblemPacing pacing(out);
                TStreamObservers observers;
                if (Options.Check)
                    observers.Add(check);
                // Pacing is added only when problems are checked and standard output is a
                // terminal.
                if (Options.Check && Paced)
                    observers.Add(pacing);
                if (Options.Summary)
                    observers.Add(summary);
                const TWalkEnd end = WalkStream(*stream, Count, observers);
                // A read error still keeps the problems and the summary gathered before it.
                if (end.ReadError != 0) {
                    walk.End = TFileWalk::TEnd::NotRead;
                    walk.Reason = std::strerror(end.ReadError);
                }
                walk.Problems = check.Reported();
                walk.Series3Master = end.Series3Master;
                if (end.Series3Master && Options.Check)
                    check.Series3Found(*end.Series3Master);
                if (Options.Summary) {
                    walk.Summary = summary.Summary();
                    // A .tmf archive adds its member listing to the summary.
                    if (const TArchiveContents* archive = stream->Archive())
                        walk.Summary->Archive = *archive;
                }
            } else {
                walk.End = TFileWalk::TEnd::NotOpened;
                walk.Reason = messages.Reason;
            }
        }
        // Report also runs for files that were not opened or that held no recordings, so every
        // file gets its verdict line or JSON object.
        Report(walk, file, out);
        if (walk.End == TFileWalk::TEnd::NotRead)
            messages.ShowReadFailure(file.Name, walk.Reason);
    } catch (const EConvertError& error) {
        // The offset is the only text a walk converts.
        walk.ConvertError = NotANumber(error.Message(), "--offset");
    } catch (const EAbort&) {
        // Standard output failed; the run says so once all jobs are done.
    }
    // The flush, the status update and Finish run after any exception too; Finish lets the ordered
    // output move on to later files' kept output.
    out.Flush();
    Status.FileDone(job);
    Output.Finish(index);
    return walk;
}

// What a file's walk puts out after its problems: for one FILE the summary
// as it always was; for several, --check's verdict line and --summary's
// object (the table comes after the last file).
void TShelfWalk::Report(const TFileWalk& walk, const TRecording& file, TOutputBuffer& out) const
{
    // A single stream prints the plain summary with no verdict line.
    if (!Shelf) {
        if (walk.Summary) {
            // In text mode a blank line separates the problem lines from the summary.
            if (!Options.Json && walk.Problems > 0)
                out.Append('\n');
            PrintSummary(out, *walk.Summary, Options.Json);
        }
        return;
    }
    // In text mode a shelf with --check gets one verdict line for each file.
    if (Options.Check && !Options.Json)
        out.Append(QuoteName(file.Name) + ": " + Verdict(walk) + "\n");
    if (Options.Summary && Options.Json) {
        if (walk.Summary) {
            PrintSummary(out, *walk.Summary, true, file.Name);
        } else {
            // A file with no summary says why, so that every file has its line.
            out.Append("{\"file\":");
            AppendJsonString(out, file.Name);
            out.Append(",\"open_error\":");
            AppendJsonString(out, walk.Reason);
            out.Append("}\n");
        }
    }
}

std::optional<std::int64_t> TotalBytes(const std::vector<TRecording>& files)
{
    std::int64_t total = 0;
    for (const TRecording& file : files) {
        // One entry without a length that is not an empty directory, such as a pipe or a missing
        // file, makes the total unknown; an empty directory adds 0.
        if (!file.Bytes && !file.Empty)
            return std::nullopt;
        total += file.Bytes.value_or(0);
    }
    return total;
}

std::size_t JobCount(unsigned asked, std::size_t files)
{
    // hardware_concurrency may return 0, so at least one core is assumed.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Examples: asked 0 with 8 cores and 3 files gives 3; asked 5 with 2 files gives 2; no files
    // gives 1.
    return std::max<std::size_t>(1, std::min<std::size_t>(asked > 0 ? asked : cores, files));
}

} // namespace

int RunWalks(const TDumpOptions& options, int outFd, int errFd)
{
    const TDisplaySettings& settings = options.Settings;
    std::optional<std::int64_t> count;
    try {
        // --count is ignored when all chunks are asked for, and a negative count becomes 0.
        if (options.CountGiven && !options.Run.AllChunks)
            count = std::max<std::int64_t>(0, StrToInt(settings.CountText));
    } catch (const EConvertError& error) {
        WriteAll(errFd, ErrorLine(NotANumber(error.Message(), "--count")), StopAsked);
        return ExitUsage;
    }

    const std::vector<TRecording> files = FindRecordings(options.Files);
    const bool shelf = options.WithFileName || IsShelf(options.Files);
    const std::size_t jobs = JobCount(options.Jobs, files.size());
    // The line is drawn only when standard error is a terminal and --quiet was not given; the file
    // count is passed only for a shelf.
    TStatusLine status(errFd, ::isatty(errFd) == 1 && !options.Quiet, StopAsked,
                       shelf ? static_cast<std::int64_t>(files.size()) : 0, TotalBytes(files),
                       jobs);
    TOrderedOutput output(outFd, status, StopAsked, KeptBudget);
    const TShelfWalk walk{options, count, shelf, ::isatty(outFd) == 1, output, status};

    std::vector<TFileWalk> walks(files.size());
    std::atomic<std::size_t> next = 0;
    const auto work = [&](std::size_t job) {
        // Each post-increment hands out a distinct index, so each file is walked once and each
        // walks[index] is written by one thread only; it is read only after the joins.
        for (std::size_t index = next++; index < files.size(); index = next++) {
            // After Ctrl-C or a failed write, no file is begun.
            if (StopAsked() || output.Error() != 0)
                break;
            walks[index] = walk.Walk(files[index], index, job);
        }
    };
    std::vector<std::thread> threads;
    // The calling thread works as job 0, so there are jobs − 1 extra threads.
    for (std::size_t job = 1; job < jobs; ++job)
        threads.emplace_back(work, job);
    work(0);
    for (std::thread& thread : threads)
        thread.join();

    // The table is printed only for a text summary of a shelf that was neither stopped nor failed
    // on output.
    if (shelf && options.Summary && !options.Json && !StopAsked() && output.Error() == 0) {
        std::vector<TSummaryRow> rows;
        for (std::size_t i = 0; i < files.size(); ++i)
            rows.push_back({files[i].Name, walks[i].Summary,
                            walks[i].Summary && walks[i].End == TFileWalk::TEnd::Walked
                                ? std::string()
                                : Verdict(walks[i])});
        // Slot files.size() is one past the last file, so the table comes after every file's
        // output.
        TOrderedSink sink(output, files.size(), false);
        TOutputBuffer out(sink);
        if (options.Check)
            out.Append('\n');
        PrintSummaryTable(out, rows);
        out.Flush();
    }
    status.End();

    // For example, SIGINT (2) gives 130.
    if (const int signal = StopSignal())
        return 128 + signal;
    if (const int error = output.Error(); error != 0)
        return ReportOutputFailure(error, errFd);
    const auto failed = std::find_if(walks.begin(), walks.end(),
                                     [](const TFileWalk& w) { return w.ConvertError.has_value(); });
    if (failed != walks.end()) {
        WriteAll(errFd, ErrorLine(*failed->ConvertError), StopAsked);
        return ExitUsage;
    }
    // The checks run in order: a stop signal, output failure, the offset text, then files not
    // opened, not read or empty, then the Series 3 layout, and last problems under --check.
    const bool unread = std::any_of(walks.begin(), walks.end(), [](const TFileWalk& w) {
        return w.End != TFileWalk::TEnd::Walked;
    });
    if (unread)
        return ExitFileOrOutput;
    if (std::any_of(walks.begin(), walks.end(),
                    [](const TFileWalk& w) { return w.Series3Master.has_value(); }))
        return ExitNotJudged;
    const bool problems =
        std::any_of(walks.begin(), walks.end(), [](const TFileWalk& w) { return w.Problems > 0; });
    return options.Check && problems ? ExitProblems : ExitListed;
}

} // namespace ravelin
