#include "RunChunks.h"

#include "run/ReadAside.h"
#include "run/RunStream.h"

#include <atomic>
#include <string>
#include <utility>

namespace ravelin {
namespace {

// A run's stream read on a thread of its own. The stream lives in what the
// reading thread shares, so an abandoned read still has it; the caller sees
// its chunk only once the read is done, and not after the next is asked.
class TAsideChunks final : public TRunChunks {
public:
    // What the reading thread works on.
    struct TState final : TRunProgress {
        std::string FileName;
        int Descriptor = -1;
        std::string OffsetText;
        std::optional<std::int64_t> ChunksAsked;
        std::unique_ptr<TRunStream> Stream;
        int OpenError = 0;
        std::optional<TQueuedChunk> Last;
        std::int64_t BytesRead = 0;
        std::optional<std::int64_t> ChunksHeld;
        std::optional<std::int64_t> StreamLength;
        // Set once the caller gave up: a wait for a pipe's data ends then.
        std::atomic<bool> Abandoned = false;

        // Asked by the stream while it waits for a pipe's data, on the
        // reading thread: the caller's hook is asked on the caller's.
        bool KeepGoing(const TRunProgressFacts&) override { return !Abandoned; }
        void Note()
        {
            BytesRead = Stream->BytesRead();
            ChunksHeld = Stream->ChunksHeld();
            StreamLength = Stream->StreamLength();
        }
    };

    TAsideChunks(std::shared_ptr<TState> state, TRunProgress* progress)
        : state_(std::move(state)), progress_(progress)
    {
    }
    ~TAsideChunks() override { state_->Abandoned = true; }

    // False when the hook stopped the wait for the open.
    bool Open()
    {
        return Run(0, [state = state_] {
            TRunStream::TOpened opened =
                TRunStream::Open({state->FileName, state->Descriptor}, state->OffsetText,
                                 state.get(), state->ChunksAsked);
            state->OpenError = opened.Error;
            state->Stream = std::move(opened.Stream);
            if (state->Stream)
                state->Note();
        });
    }
    int OpenError() const noexcept { return state_->OpenError; }
    bool Opened() const noexcept { return state_->Stream != nullptr; }

    TQueuedChunk Next(std::int64_t index) override
    {
        const bool read = Run(index, [state = state_, index] {
            state->Last.emplace(state->Stream->Next(index));
            state->Note();
        });
        if (read)
            return *state_->Last;
        if (!idle_)
            idle_ = std::make_unique<TChunk>();
        return {*idle_, StoppedRead(0, 0), {index, nullptr}};
    }

    // As the reading thread noted them after its last read.
    std::optional<std::int64_t> ChunksHeld() const override
    {
        return stopped_ ? std::nullopt : state_->ChunksHeld;
    }
    std::optional<std::int64_t> StreamLength() const override
    {
        return stopped_ ? std::nullopt : state_->StreamLength;
    }

    bool KeepGoing(std::int64_t chunksDone) override
    {
        return !stopped_ && (progress_ == nullptr || progress_->KeepGoing(Facts(chunksDone)));
    }

private:
    // What the hook is told: what the thread noted after its last job. Read
    // only while no job runs.
    TRunProgressFacts Facts(std::int64_t chunksDone) const
    {
        return {chunksDone, state_->ChunksAsked, state_->BytesRead, state_->ChunksHeld};
    }
    // Once a wait was stopped, the abandoned job may still be running:
    // nothing of the state but its flag is touched again.
    bool Run(std::int64_t chunksDone, std::function<void()> job)
    {
        if (stopped_ || !aside_.Run(std::move(job), progress_, Facts(chunksDone))) {
            stopped_ = true;
            state_->Abandoned = true;
            return false;
        }
        return true;
    }

    std::shared_ptr<TState> state_;
    TRunProgress* progress_;
    TReadAside aside_;
    bool stopped_ = false;
    std::unique_ptr<TChunk> idle_; // what a stopped read shows: nothing
};

} // namespace

TOpenedChunks OpenRunChunks(const TStreamInput& input, std::string_view offsetText,
                            TRunProgress* progress, std::optional<std::int64_t> chunksAsked,
                            bool aside)
{
    if (!aside) {
        TRunStream::TOpened opened = TRunStream::Open(input, offsetText, progress, chunksAsked);
        return {std::move(opened.Stream), opened.Error};
    }
    auto state = std::make_shared<TAsideChunks::TState>();
    state->FileName = std::string(input.FileName);
    state->Descriptor = input.Descriptor;
    state->OffsetText = std::string(offsetText);
    state->ChunksAsked = chunksAsked;
    auto chunks = std::make_unique<TAsideChunks>(std::move(state), progress);
    if (!chunks->Open())
        return {nullptr, 0, true};
    if (!chunks->Opened())
        return {nullptr, chunks->OpenError()};
    return {std::move(chunks), 0};
}

} // namespace ravelin
