#pragma once

#include <cstdint>
#include <optional>

namespace ravelin {

// Where a run stands, as the hook below is told it.
struct TRunProgressFacts {
    std::int64_t ChunksDone = 0;             // chunks read and shown so far
    std::optional<std::int64_t> ChunksAsked; // none: to the end of the stream
    std::int64_t BytesRead = 0;              // from the file, the offset skipped included
    // The chunks the file holds from the offset on: known for regular files,
    // none for pipes, FIFOs and devices.
    std::optional<std::int64_t> ChunksHeld;
    // Asked within a wait for data: a pipe's or a FIFO's, or a read on a
    // thread of its own (ReadAside); and how long that read has taken.
    bool Waiting = false;
    std::int64_t WaitedMs = 0;
};

// The user's hold on a long run: the window's progress dialog with its
// Cancel button, the terminal tool's Ctrl-C. A run asks it before each chunk
// after the first, and while it waits for a pipe's data, between slices of
// at most 100 ms; false ends the run there (EAbort), keeping what it showed.
//
// Around each of its calls that may wait in the system for as long as the
// file makes it (the open, each read, and the teardown of its stream, which
// waits for the reads in flight), a run tells the hook, which may let go
// meanwhile of what it holds while the run works: a read of a hung network
// or FUSE file system never returns. Between the two the run touches
// nothing but its stream, and KeepGoing may still be asked.
class TRunProgress {
public:
    virtual ~TRunProgress() = default;
    virtual bool KeepGoing(const TRunProgressFacts& facts) = 0;
    virtual void BlockingBegins() noexcept {}
    virtual void BlockingEnds() noexcept {}
};

// A call that may wait in the system, told to the hook (when there is one)
// for as long as the object lives.
class TBlockingCall {
public:
    explicit TBlockingCall(TRunProgress* progress) noexcept : progress_(progress)
    {
        if (progress_)
            progress_->BlockingBegins();
    }
    ~TBlockingCall()
    {
        if (progress_)
            progress_->BlockingEnds();
    }
    TBlockingCall(const TBlockingCall&) = delete;
    TBlockingCall& operator=(const TBlockingCall&) = delete;

private:
    TRunProgress* progress_;
};

} // namespace ravelin
