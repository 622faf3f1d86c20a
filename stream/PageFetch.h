#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace ravelin {

// What one read of a file's bytes brought: the bytes, and the system's
// error number when it failed.
struct TFetched {
    std::size_t Done = 0;
    int Error = 0;
};

// How the requests are kept in flight: the kernel's io_uring (liburing),
// handed over by the caller's system calls or taken by a kernel thread of
// the ring's own as they are queued (polled); a few threads each making one
// pread at a time; or none, one pread after the other when finished.
enum class TFetchKind : std::uint8_t { Uring, UringPolled, Threads, InTurn };

// "io_uring", "io_uring polled", "threads", "in turn".
std::string_view FetchKindName(TFetchKind kind) noexcept;

// The way to read once `kind` cannot be had: a polled ring gives way to a
// plain one, a ring to threads, threads to one read after another.
constexpr TFetchKind FallbackFetchKind(TFetchKind kind) noexcept
{
    switch (kind) {
    case TFetchKind::UringPolled: return TFetchKind::Uring;
    case TFetchKind::Uring: return TFetchKind::Threads;
    case TFetchKind::Threads:
    case TFetchKind::InTurn: return TFetchKind::InTurn;
    }
    return TFetchKind::InTurn;
}

// Asked between the slices of a wait for a read (TPageFetch::WaitSlice):
// false ends the wait, with the read still in flight.
using TKeepWaiting = std::function<bool()>;

// Reads small pieces of a file at positions, many of them at once, so that
// a disk that serves requests side by side, or a page cache that answers in
// microseconds, is kept busy while the caller judges what came. A walk over
// record tables alone reads one page in 32 of a chunk: one request at a time
// it would wait on each in turn.
//
// Requests are numbered by a slot (0 to Depth() - 1). A slot's read must be
// finished before the slot is started again, and its buffer must stay until
// then: the fetch writes into it until it is. Destroying the fetch waits for
// every read in flight (asking the kernel to cancel a ring's).
class TPageFetch {
public:
    static constexpr std::chrono::milliseconds WaitSlice{100};

    virtual ~TPageFetch() = default;
    virtual TFetchKind Kind() const noexcept = 0;
    virtual std::size_t Depth() const noexcept = 0;
    // Starts reading into.size() bytes from fileOffset on into `into`.
    virtual void Start(std::size_t slot, std::int64_t fileOffset, std::span<std::uint8_t> into) = 0;
    // Waits for the slot's read: all its bytes unless the file ended or a
    // read failed. With keepWaiting, it is asked between slices of the wait,
    // and none comes back when it says stop: the read is still in flight.
    // A read made on the caller's own thread (InTurn) cannot be sliced.
    virtual std::optional<TFetched> Finish(std::size_t slot, const TKeepWaiting& keepWaiting) = 0;
    // The system's error number when this way of reading was refused after
    // it began (a sandbox that lets a ring be set up but refuses its
    // system calls): the reads already started still finish, with the same
    // answer, but the caller should start the next ones another way.
    virtual int Refused() const noexcept { return 0; }
};

// Table reads in flight, in all, that keep a disk busiest: cold, on a
// virtio disk, one walk of 4 GiB with 64 took 0.31 s against 0.37 with 32,
// and eight walks at once of 8 each 0.26 s against 0.41 with 32 each, many
// more than the device serves side by side only waiting in its queue.
inline constexpr std::size_t TableReadsInFlight = 64;

// Each of `walks` quick walks at once keeps its share of them in flight, and
// a few however many walk.
constexpr std::size_t TableReadDepth(std::size_t walks) noexcept
{
    constexpr std::size_t Fewest = 4;
    const std::size_t share = TableReadsInFlight / (walks == 0 ? 1 : walks);
    return share < Fewest ? Fewest : share;
}

// The means for each of `walks` quick walks at once. A walk alone has cores
// to spare, and its reads polled take the page cache's copies off its own
// thread: warm, 4 GiB in 0.075 s against 0.090. Walks side by side already
// fill the cores, and a polling thread each only takes them from the
// walks: eight at once took 0.052 s against 0.038.
TFetchKind TableFetchKind(std::size_t walks) noexcept;

// A fetch from the open file fd (which outlives it) with up to `depth`
// requests in flight, of `kind` or, where that is not to be had (an old
// kernel, a sandbox that forbids io_uring, threads that cannot start), of
// the first kind after it (FallbackFetchKind) that is.
std::unique_ptr<TPageFetch> MakePageFetch(int fd, std::size_t depth, TFetchKind kind);

// Reads from fileOffset on into `into` as far as the file goes, again where
// a read was cut short or interrupted.
TFetched ReadFully(int fd, std::int64_t fileOffset, std::span<std::uint8_t> into) noexcept;

} // namespace ravelin
