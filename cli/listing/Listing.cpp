#include "Listing.h"

#include "analysis/StreamEnds.h"
#include "base/ErrorText.h"
#include "base/Exceptions.h"
#include "base/IntegerText.h"
#include "base/WriteAll.h"
#include "cli/InputLength.h"
#include "cli/JobThreads.h"
#include "cli/OutputBuffer.h"
#include "cli/StatusLine.h"
#include "cli/StopSignals.h"
#include "cli/TerminalText.h"
#include "cli/ToolExit.h"
#include "cli/listing/JsonLines.h"
#include "cli/listing/TerminalTextView.h"
#include "display/DisplayRun.h"
#include "interfaces/MessageSink.h"
#include "interfaces/RunProgress.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <unistd.h>

namespace ravelin {

namespace {

// A label keeps its caption for whoever prints it.
class TCaptionLabel final : public TLabelView {
public:
    void SetCaption(std::string_view caption) override { caption_.assign(caption); }
    std::string_view Caption() const noexcept { return caption_; }

private:
    std::string caption_;
};

// Everything bound for standard output, in order.
class TTerminal {
public:
    TTerminal(int outFd, TTerminalTextView::TOutput output, TColourDepth depth)
        : out_(outFd, TOutputBuffer::DefaultCapacity, StopAsked), view_(out_, output, depth)
    {
    }

    TOutputBuffer& Out() noexcept { return out_; }
    TTerminalTextView& View() noexcept { return view_; }

    // Writes out all the listing so far, the line held back included, so it
    // comes before any message; false when standard output failed.
    bool Flush() noexcept
    {
        try {
            view_.EmitPending();
        } catch (const EAbort&) {
            return false;
        }
        return out_.Flush();
    }

private:
    TOutputBuffer out_;
    TTerminalTextView view_;
};

// The run's messages, "Failed to open input file NAME" and "read error:
// NAME" with the system's reason, go to standard error after the listing so
// far. Names are quoted when they hold bytes that could break the line or
// drive the terminal.
class TTerminalMessages final : public TMessageSink {
public:
    TTerminalMessages(TTerminal& terminal, TStatusLine& status)
        : terminal_(terminal), status_(status)
    {
    }

    void ShowOpenFailure(std::string_view fileName, std::string_view reason) override
    {
        Write(OpenFailureText(fileName, reason));
    }
    void ShowReadFailure(std::string_view fileName, std::string_view reason) override
    {
        Write(ReadFailureText(fileName, reason));
    }
    bool Shown() const noexcept { return shown_; }

private:
    void Write(const std::string& line)
    {
        shown_ = true;
        if (terminal_.Flush())
            status_.Write(std::string(ProgramName) + ": " + line + "\n");
    }

    TTerminal& terminal_;
    TStatusLine& status_;
    bool shown_ = false;
};

// --labels: the two captions the run has just given the labels, before the
// chunk's lines.
class TLabelLines final : public TDisplayObserver {
public:
    TLabelLines(TTerminalTextView& view, const TCaptionLabel& recordLabel,
                const TCaptionLabel& firstBytesLabel)
        : view_(view), recordLabel_(recordLabel), firstBytesLabel_(firstBytesLabel)
    {
    }

    void ChunkShown(const TChunkShown&) override
    {
        view_.PutLine(recordLabel_.Caption());
        view_.PutLine(firstBytesLabel_.Caption());
    }

private:
    TTerminalTextView& view_;
    const TCaptionLabel& recordLabel_;
    const TCaptionLabel& firstBytesLabel_;
};

// On a terminal the listing shows as it is made: at the end of every chunk,
// and whenever 100 ms have passed since it last did, so a long run over a
// slow pipe or a huge sparse file is never silent.
class TTerminalPacing final : public TDisplayObserver {
public:
    TTerminalPacing(TTerminal& terminal, TDisplayObserver* inner)
        : terminal_(terminal), inner_(inner)
    {
    }

    void ChunkShown(const TChunkShown& chunk) override
    {
        if (inner_)
            inner_->ChunkShown(chunk);
    }
    void RecordShown(const TRecordShown& record) override
    {
        if (inner_)
            inner_->RecordShown(record);
        if (std::chrono::steady_clock::now() - last_ >= Interval)
            Flush();
    }
    void ChunkEnded() override
    {
        if (inner_)
            inner_->ChunkEnded();
        Flush();
    }

private:
    static constexpr std::chrono::milliseconds Interval{100};

    void Flush()
    {
        terminal_.Flush();
        last_ = std::chrono::steady_clock::now();
    }

    TTerminal& terminal_;
    TDisplayObserver* inner_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// A chunk behind a Series 3 master holds transport-stream fragments, which
// may happen to read as a table (a count of 256 is common): the listing
// says so once, on standard error, after the lines. Only a Series 3
// recording is read again for it, and no observer slows every listing.
std::optional<std::string> Series3Note(const TDumpOptions& options, std::int32_t chunksShown)
{
    std::int32_t offset = 0;
    if (chunksShown <= 0 || options.Settings.FileName == "-" ||
        !TryStrToInt(options.Settings.OffsetText, offset))
        return std::nullopt;
    const std::int64_t first = std::max(offset, 0);
    const auto listed = Series3TableChunk(options.Settings.FileName, first, first + chunksShown - 1,
                                          options.Run.RecorderCount);
    if (!listed)
        return std::nullopt;
    return "chunk " + std::to_string(listed->Chunk) + " lies behind the Series 3 master chunk " +
           std::to_string(listed->Master.Number) +
           ": its bytes are transport-stream fragments, and the records listed of it are no "
           "records";
}

// The option that gave the run a field's text.
std::string_view OptionOf(std::optional<TNumericField> field) noexcept
{
    switch (field.value_or(TNumericField::Count)) {
    case TNumericField::Offset: return "--offset";
    case TNumericField::Count: return "--count";
    case TNumericField::Size: return "--size";
    }
    return "--count";
}

// Ctrl-C and kill end the run, at the next chunk or within a wait for a
// pipe's data; what it read goes to the status line. The run lets go of its
// job's gate while it may wait in the system.
class TListingProgress final : public TRunProgress {
public:
    TListingProgress(TStatusLine& status, TJobGate& gate) : status_(status), gate_(gate) {}
    bool KeepGoing(const TRunProgressFacts& facts) override
    {
        status_.Reading(0, facts.BytesRead);
        return StopSignal() == 0;
    }
    void BlockingBegins() noexcept override { gate_.LetGo(); }
    void BlockingEnds() noexcept override { gate_.Hold(); }

private:
    TStatusLine& status_;
    TJobGate& gate_;
};

// "chunk 100 is past the end: the file holds 12 chunks", when a listing
// showed nothing because it began behind the stream's last chunk: its file
// held no chunk from the offset on. The run converted the offset.
std::optional<std::string> PastTheEnd(std::string_view offsetText, const TDisplayRun& run)
{
    std::int32_t offset = 0;
    const std::optional<std::int64_t> chunks = run.StreamChunks();
    if (run.ChunksHeld() != 0 || !chunks || !TryStrToInt(offsetText, offset))
        return std::nullopt;
    return "chunk " + std::to_string(offset) + " is past the end: the file holds " +
           std::to_string(*chunks) + (*chunks == 1 ? " chunk" : " chunks");
}

} // namespace

std::optional<TColourDepth> ColourWanted(TColourWhen when, int fd)
{
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    const bool wanted = when == TColourWhen::Auto
                            ? ::isatty(fd) == 1 && (noColour == nullptr || *noColour == '\0') &&
                                  (term == nullptr || std::string_view(term) != "dumb")
                            : when == TColourWhen::Always;
    if (!wanted)
        return std::nullopt;
    const char* colourTerm = std::getenv("COLORTERM");
    const std::string_view depth = colourTerm == nullptr ? "" : colourTerm;
    return depth == "truecolor" || depth == "24bit" ? TColourDepth::TrueColour
                                                    : TColourDepth::Basic;
}

int RunListing(const TDumpOptions& options, std::optional<TColourDepth> colour, int outFd,
               int errFd)
{
    using TOutput = TTerminalTextView::TOutput;
    TTerminal terminal(outFd,
                       options.Json ? TOutput::Silent
                       : colour     ? TOutput::Coloured
                                    : TOutput::Plain,
                       colour.value_or(TColourDepth::TrueColour));
    TCaptionLabel recordLabel;
    TCaptionLabel firstBytesLabel;
    // A long listing shows how far it is, on a terminal that does not show
    // the listing itself.
    TStatusLine status(
        errFd, ::isatty(outFd) != 1 && StatusLineWanted(errFd, options.Quiet || options.NoProgress),
        StopAsked, 0, RecordingBytes(options.Settings.FileName), 1);
    TTerminalMessages messages(terminal, status);
    TLabelLines labelLines(terminal.View(), recordLabel, firstBytesLabel);
    TJsonLinesWriter json(terminal.Out(),
                          options.WithFileName ? options.Settings.FileName : std::string());
    TDisplayObserver* observer = options.Json     ? static_cast<TDisplayObserver*>(&json)
                                 : options.Labels ? &labelLines
                                                  : nullptr;
    TTerminalPacing pacing(terminal, observer);
    if (::isatty(outFd) == 1)
        observer = &pacing;
    TRunOptions run = options.Run;
    if (options.Settings.FileName == "-")
        run.InputDescriptor = STDIN_FILENO;

    // The run reads on a job's thread, so that a stop is never held up by a
    // read that does not return: the lines made so far are written out
    // for it.
    TJobThreads job(1);
    TListingProgress stop(status, job.Gate(0));
    int code = ExitListed;
    std::string error;
    TDisplayRun display;
    std::int32_t shown = 0;
    std::optional<std::string> series3;
    job.Start([&](std::size_t) {
        try {
            shown = display.RunDisplay(
                options.Settings,
                {terminal.View(), recordLabel, firstBytesLabel, messages, observer, &stop}, run);
        } catch (const EConvertError& e) {
            code = ExitUsage;
            error = NotANumber(e.Message(), OptionOf(display.ConvertFailed()));
        } catch (const Exception& e) {
            // EAbort (standard output failed) has an empty message and says nothing.
            code = ExitFileOrOutput;
            error = e.Message();
        } catch (const std::exception& e) {
            code = ExitFileOrOutput;
            error = e.what();
        }
        // Its reads too stay off the thread a stop ends the run on.
        if (!messages.Shown() && !StopAsked()) {
            std::optional<std::string> note;
            {
                const TBlockingCall read(&stop);
                note = Series3Note(options, shown);
            }
            series3 = std::move(note);
        }
    });
    if (!job.AwaitAll() && !job.HoldAll()) {
        status.End();
        terminal.Flush();
        EndStopped(StopSignal());
    }

    status.End();
    // A stop wins over a write that it ended or that failed meanwhile: it
    // says nothing.
    const bool flushed = terminal.Flush();
    if (const int signal = StopSignal())
        return ExitForSignal(signal);
    if (!flushed)
        return ReportOutputFailure(terminal.Out().Error(), errFd);
    if (messages.Shown())
        return ExitFileOrOutput;
    if (series3)
        WriteAll(errFd, ErrorLine(*series3), StopAsked);
    if (code != ExitListed && !error.empty())
        WriteAll(errFd, ErrorLine(error), StopAsked);
    if (code == ExitListed && shown == 0)
        if (const auto note = PastTheEnd(options.Settings.OffsetText, display))
            WriteAll(errFd, ErrorLine(*note), StopAsked);
    return code;
}

} // namespace ravelin
