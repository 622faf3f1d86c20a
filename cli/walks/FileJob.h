#pragma once

#include "analysis/RecordingWalk.h"
#include "analysis/Verdict.h"
#include "cli/JobThreads.h"
#include "cli/Options.h"
#include "cli/OutputBuffer.h"
#include "cli/StatusLine.h"
#include "cli/walks/CheckPrinter.h"
#include "cli/walks/OrderedOutput.h"
#include "cli/walks/Recordings.h"
#include "cli/walks/StandardInput.h"
#include "cli/walks/SummaryPrinter.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ravelin {

// What the walks of a shelf come to, told as each file is done, so that no
// file is kept once it is printed: the exit status, an offset that did not
// convert, and the summary table's rows, when it is printed.
class TShelfResults {
public:
    // rows: the table is printed, and needs a row for each file done.
    TShelfResults(std::size_t files, bool check, bool rows);

    void FileDone(std::size_t index, std::string_view name, const TVerdict& verdict,
                  const TStreamSummary* summary);
    void ConvertFailed(std::string message);

    int ExitStatus() const;
    std::optional<std::string> ConvertError() const;
    // The table of the files done, in the files' order.
    void PrintTable(TOutputBuffer& out) const;

private:
    bool check_;
    mutable std::mutex mutex_;
    int status_;
    std::optional<std::string> convertError_;
    std::vector<std::optional<TSummaryRow>> rows_;
};

// What every file's walk of a shelf shares.
struct TShelfWalk {
    const TDumpOptions& Options;
    std::optional<std::int64_t> Count;
    bool Shelf;       // more than one stream: lines and objects name their file
    bool Paced;       // standard output is a terminal
    std::size_t Jobs; // files walked at once
    TOrderedOutput& Output;
    TStatusLine& Status;
    TShelfResults& Results;
    TStandardInput& Input;
};

// A job's hold on its walk: Ctrl-C, and output that failed, end it; what it
// reads goes to the status line; the job's gate is let go while it may wait
// in the system.
class TJobProgress final : public TRunProgress {
public:
    TJobProgress(const TShelfWalk& shelf, std::size_t job, TJobGate& gate)
        : shelf_(shelf), job_(job), gate_(gate)
    {
    }
    bool KeepGoing(const TRunProgressFacts& facts) override;
    void BlockingBegins() noexcept override { gate_.LetGo(); }
    void BlockingEnds() noexcept override { gate_.Hold(); }

private:
    const TShelfWalk& shelf_;
    std::size_t job_;
    TJobGate& gate_;
};

// A file's messages go to standard error in the files' order, after what
// the file wrote to standard output.
class TFileMessages {
public:
    TFileMessages(TOutputBuffer& out, TOutputSink& err) : out_(out), err_(err) {}
    void Say(const std::string& line);

private:
    TOutputBuffer& out_;
    TOutputSink& err_;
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

// One file's walk and report, on its job's thread, the gate held. When a
// stop finds the job waiting in a call that does not return, the thread
// that holds the gate then reports the file for it (Stop), from what the
// walk has found so far.
class TFileJob {
public:
    TFileJob(const TShelfWalk& shelf, const TRecording& file, std::size_t index, std::size_t job,
             TJobGate& gate);
    TFileJob(const TFileJob&) = delete;
    TFileJob& operator=(const TFileJob&) = delete;

    // Walks the file and puts out what it found, in its turn.
    void Run();
    // For a job held in a call: reports the file as stopped where its walk
    // is, as Run would once the call returned, or not at all when its walk
    // had not begun.
    void Stop();
    std::size_t Index() const noexcept { return index_; }

private:
    // Walks the file, once its turn on standard input has come: false when
    // a stop came first.
    bool Walk();
    // The verdict from the walk, its messages and its report.
    void Conclude(const TRecordingWalk& recording);
    void Report();
    void Finish();

    const TShelfWalk& shelf_;
    const TRecording& file_;
    std::size_t index_;
    std::size_t job_;
    TOrderedSink outSink_;
    TOrderedSink errSink_;
    TOutputBuffer out_;
    TFileMessages messages_;
    TJobProgress progress_;
    TCheckPrinter check_;
    TProblemPacing pacing_;
    TStreamObservers observers_;
    bool begun_ = false; // the walk, after any wait for its turn on standard input
    std::optional<TRecordingWalker> walker_;
    TVerdict verdict_;
    std::optional<TStreamSummary> summary_; // when the file opened
    std::optional<std::string> convertError_;
};

} // namespace ravelin
