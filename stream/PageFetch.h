#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace ravelin {

// What one read of a file's bytes brought: the bytes, and the system's
// error number when it failed.
struct TFetched {
    std::size_t Done = 0;
    int Error = 0;
};

// Reads small pieces of a file at positions, many of them at once, so that
// a disk that serves requests side by side, or a page cache that answers in
// microseconds, is kept busy while the caller judges what came. A walk over
// record tables alone reads one page in 32 of a chunk: one request at a time
// it would wait on each in turn.
//
// Requests are numbered by a slot (0 to Depth() - 1) that the caller owns
// until it takes the result; a slot's buffer must stay until then.
class TPageFetch {
public:
    virtual ~TPageFetch() = default;
    virtual std::size_t Depth() const noexcept = 0;
    // Starts reading into.size() bytes from fileOffset on into `into`.
    virtual void Start(std::size_t slot, std::int64_t fileOffset, std::span<std::uint8_t> into) = 0;
    // Waits for the slot's read: all its bytes unless the file ended or a
    // read failed.
    virtual TFetched Finish(std::size_t slot) = 0;
};

// How the requests are kept in flight: the kernel's io_uring (liburing), a
// few threads each making one pread at a time, or none, one pread after the
// other when finished.
enum class TFetchKind : std::uint8_t { Uring, Threads, InTurn };

// A fetch from the open file fd (which outlives it) with up to `depth`
// requests in flight. Where io_uring is not to be had (an old kernel, a
// sandbox that forbids it), Uring falls back to Threads.
std::unique_ptr<TPageFetch> MakePageFetch(int fd, std::size_t depth, TFetchKind kind);

// Reads from fileOffset on into `into` as far as the file goes, again where
// a read was cut short or interrupted.
TFetched ReadFully(int fd, std::int64_t fileOffset, std::span<std::uint8_t> into) noexcept;

} // namespace ravelin
