/*
 * Builds the page fetch a caller asks for, falling back along FallbackFetchKind until one can be
 * made: a ring from MakeUringFetch, a pool of threads fed by a queue of slot numbers, or reads
 * made inside Finish on the caller's thread. Each slot alternates: Start records or queues its
 * read, then Finish hands back its TFetched. Every read here goes through ReadFully, which repeats
 * interrupted and short preads.
 */
#include "PageFetch.h"

#include "stream/UringFetch.h"

#include <cassert>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <cerrno>
#include <unistd.h>

namespace ravelin {
namespace {

struct TRequest {
    std::int64_t FileOffset = 0;
    std::span<std::uint8_t> Into;
};

// One request after the other, each when its result is wanted, on the
// caller's thread.
class TInTurnFetch final : public TPageFetch {
public:
    TInTurnFetch(int fd, std::size_t depth) : fd_(fd), requests_(depth) {}
    TFetchKind Kind() const noexcept override { return TFetchKind::InTurn; }
    std::size_t Depth() const noexcept override { return requests_.size(); }
    void Start(std::size_t slot, std::int64_t fileOffset, std::span<std::uint8_t> into) override
    {
        requests_[slot] = {fileOffset, into};
    }
    std::optional<TFetched> Finish(std::size_t slot, const TKeepWaiting&) override
    {
        // The whole read happens here, so keepWaiting is never asked and the result is never
        // absent.
        return ReadFully(fd_, requests_[slot].FileOffset, requests_[slot].Into);
    }

private:
    int fd_;
    std::vector<TRequest> requests_;
};

// A few threads, each taking the oldest request not yet begun. As many as
// the system lets start, up to 16: none, and there is no such fetch.
class TThreadFetch final : public TPageFetch {
public:
    TThreadFetch(int fd, std::size_t depth) : fd_(fd), slots_(depth)
    {
        // One thread per slot up to 16: depth 4 starts 4 threads, depth 64 starts 16, and the
        // other slots wait in waiting_ for a free thread.
        const std::size_t threads = std::min<std::size_t>(depth, 16);
        for (std::size_t i = 0; i < threads; ++i) {
            try {
                threads_.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                // Out of threads (a limit, a sandbox): the ones started serve.
                break;
            }
        }
    }
    ~TThreadFetch() override
    {
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    bool Started() const noexcept { return !threads_.empty(); }

    TFetchKind Kind() const noexcept override { return TFetchKind::Threads; }
    std::size_t Depth() const noexcept override { return slots_.size(); }
    void Start(std::size_t slot, std::int64_t fileOffset, std::span<std::uint8_t> into) override
    {
        {
            const std::lock_guard lock(mutex_);
            assert(!slots_[slot].Started && "a slot's read is finished before it is started again");
            slots_[slot] = {{fileOffset, into}, {}, false, true};
            waiting_.push_back(slot);
        }
        wake_.notify_one();
    }
    std::optional<TFetched> Finish(std::size_t slot, const TKeepWaiting& keepWaiting) override
    {
        std::unique_lock lock(mutex_);
        const auto done = [&] { return slots_[slot].Done; };
        // Without keepWaiting the wait is unbroken. With it, the wait goes in WaitSlice pieces and
        // the mutex is released while keepWaiting runs, so threads can still post results; done is
        // checked again after relocking, so a read that finished meanwhile is returned even when
        // the answer was stop.
        while (!done()) {
            if (!keepWaiting) {
                done_.wait(lock, done);
                break;
            }
            if (done_.wait_for(lock, WaitSlice, done))
                break;
            lock.unlock();
            const bool going = keepWaiting();
            lock.lock();
            if (!going && !done())
                return std::nullopt;
        }
        // Clearing both flags lets the slot be started again; Result is copied out while the lock
        // is still held.
        slots_[slot].Done = false;
        slots_[slot].Started = false;
        return slots_[slot].Result;
    }

private:
    struct TSlot {
        TRequest Request;
        TFetched Result;
        bool Done = false;    // its read is over
        bool Started = false; // until its result is taken
    };

    void Serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            // The mutex is held except during the read, so the queue and slots only change under
            // it; once ending_ is set the thread returns without taking more requests.
            wake_.wait(lock, [&] { return ending_ || !waiting_.empty(); });
            if (ending_)
                return;
            const std::size_t slot = waiting_.front();
            waiting_.pop_front();
            const TRequest request = slots_[slot].Request;
            lock.unlock();
            const TFetched result = ReadFully(fd_, request.FileOffset, request.Into);
            lock.lock();
            slots_[slot].Result = result;
            slots_[slot].Done = true;
            // Every Finish waits on the one done_ for its own slot, so all are woken; waking one
            // might reach a waiter for another slot.
            done_.notify_all();
        }
    }

    int fd_;
    std::vector<TSlot> slots_;
    std::deque<std::size_t> waiting_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool ending_ = false;
    // Last, so that the threads go before what they use.
    std::vector<std::thread> threads_;
};

} // namespace

std::string_view FetchKindName(TFetchKind kind) noexcept
{
    switch (kind) {
    case TFetchKind::Uring: return "io_uring";
    case TFetchKind::UringPolled: return "io_uring polled";
    case TFetchKind::Threads: return "threads";
    case TFetchKind::InTurn: return "in turn";
    }
    return "in turn";
}

TFetchKind TableFetchKind(std::size_t walks) noexcept
{
    // A polled ring only for at most one walk and more than one hardware thread; a single core, or
    // a count of 0 when unknown, gives a plain ring.
    return walks <= 1 && std::thread::hardware_concurrency() > 1 ? TFetchKind::UringPolled
                                                                 : TFetchKind::Uring;
}

TFetched ReadFully(int fd, std::int64_t fileOffset, std::span<std::uint8_t> into) noexcept
{
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got =
            ::pread(fd, into.data() + done, into.size() - done,
                    static_cast<off_t>(fileOffset + static_cast<std::int64_t>(done)));
        // An interrupted pread is repeated; an error returns what came before it, and a zero read
        // means the file ended: 4096 asked, 1000 then 0 got, gives {1000, 0}.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {done, errno};
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return {done, 0};
}

std::unique_ptr<TPageFetch> MakePageFetch(int fd, std::size_t depth, TFetchKind kind)
{
    // A depth of 0 becomes 1, so every fetch has at least one slot.
    depth = std::max<std::size_t>(depth, 1);
    for (;; kind = FallbackFetchKind(kind)) {
        switch (kind) {
        case TFetchKind::UringPolled:
        case TFetchKind::Uring:
            if (auto uring = MakeUringFetch(fd, depth, kind == TFetchKind::UringPolled))
                return uring;
            break;
        case TFetchKind::Threads:
            // At depth 1 no pool is built, and a pool with no started thread is destroyed; either
            // way the walk moves on to InTurn.
            if (depth > 1) {
                auto threads = std::make_unique<TThreadFetch>(fd, depth);
                if (threads->Started())
                    return threads;
            }
            break;
        // InTurn always succeeds, so the loop ends here at the latest.
        case TFetchKind::InTurn: return std::make_unique<TInTurnFetch>(fd, depth);
        }
    }
}

} // namespace ravelin
