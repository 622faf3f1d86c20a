#include "PageFetch.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <cerrno>
#include <liburing.h>
#include <unistd.h>

namespace ravelin {
namespace {

struct TRequest {
    std::int64_t FileOffset = 0;
    std::span<std::uint8_t> Into;
};

// One request after the other, each when its result is wanted.
class TInTurnFetch final : public TPageFetch {
public:
    TInTurnFetch(int fd, std::size_t depth) : fd_(fd), requests_(depth) {}
    std::size_t Depth() const noexcept override { return requests_.size(); }
    void Start(std::size_t slot, std::int64_t fileOffset, std::span<std::uint8_t> into) override
    {
        requests_[slot] = {fileOffset, into};
    }
    TFetched Finish(std::size_t slot) override
    {
        return ReadFully(fd_, requests_[slot].FileOffset, requests_[slot].Into);
    }

private:
    int fd_;
    std::vector<TRequest> requests_;
};

// A few threads, each taking the oldest request not yet begun.
class TThreadFetch final : public TPageFetch {
public:
    TThreadFetch(int fd, std::size_t depth) : fd_(fd), slots_(depth)
    {
        const std::size_t threads = std::min<std::size_t>(depth, 16);
        for (std::size_t i = 0; i < threads; ++i)
            threads_.emplace_back([this] { Serve(); });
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
    std::size_t Depth() const noexcept override { return slots_.size(); }
    void Start(std::size_t slot, std::int64_t fileOffset, std::span<std::uint8_t> into) override
    {
        {
            const std::lock_guard lock(mutex_);
            slots_[slot] = {{fileOffset, into}, {}, false};
            waiting_.push_back(slot);
        }
        wake_.notify_one();
    }
    TFetched Finish(std::size_t slot) override
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return slots_[slot].Done; });
        slots_[slot].Done = false;
        return slots_[slot].Result;
    }

private:
    struct TSlot {
        TRequest Request;
        TFetched Result;
        bool Done = false;
    };

    void Serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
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
    std::vector<std::thread> threads_;
};

// The kernel's own queue: requests are handed over in batches, one system
// call for many, and their results come back in any order.
class TUringFetch final : public TPageFetch {
public:
    TUringFetch(int fd, std::size_t depth) : fd_(fd), slots_(depth) {}
    // False where the kernel will not give a ring. Polled: the ring's own
    // kernel thread takes each request as it is queued, and the copy of a
    // cached page is made there, beside the walk's judging, rather than in
    // the walk's system call.
    bool Begin(bool polled)
    {
        io_uring_params params{};
        if (polled) {
            params.flags = IORING_SETUP_SQPOLL;
            // How long it waits for the next request before it sleeps, to be
            // woken by a system call: longer than a walk takes over a table.
            params.sq_thread_idle = 2; // ms
        }
        ready_ = ::io_uring_queue_init_params(static_cast<unsigned>(slots_.size()), &ring_,
                                              &params) == 0;
        return ready_;
    }
    ~TUringFetch() override
    {
        if (!ready_)
            return;
        // Every request handed over must come back before its buffer goes.
        for (std::size_t slot = 0; slot < slots_.size(); ++slot)
            if (slots_[slot].Pending)
                Finish(slot);
        ::io_uring_queue_exit(&ring_);
    }
    std::size_t Depth() const noexcept override { return slots_.size(); }
    void Start(std::size_t slot, std::int64_t fileOffset, std::span<std::uint8_t> into) override
    {
        TSlot& entry = slots_[slot];
        entry = {{fileOffset, into}, {}, true, false};
        io_uring_sqe* sqe = ::io_uring_get_sqe(&ring_);
        if (!sqe) {
            ::io_uring_submit(&ring_);
            sqe = ::io_uring_get_sqe(&ring_);
        }
        if (!sqe) {
            // No room after all: read it when it is wanted.
            entry.Queued = false;
            return;
        }
        ::io_uring_prep_read(sqe, fd_, into.data(), static_cast<unsigned>(into.size()),
                             static_cast<__u64>(fileOffset));
        ::io_uring_sqe_set_data64(sqe, slot);
        entry.Queued = true;
        ++unsubmitted_;
    }
    TFetched Finish(std::size_t slot) override
    {
        TSlot& entry = slots_[slot];
        if (!entry.Queued) {
            entry.Pending = false;
            return ReadFully(fd_, entry.Request.FileOffset, entry.Request.Into);
        }
        if (unsubmitted_ > 0) {
            ::io_uring_submit(&ring_);
            unsubmitted_ = 0;
        }
        while (entry.Pending) {
            io_uring_cqe* cqe = nullptr;
            if (::io_uring_wait_cqe(&ring_, &cqe) != 0 || !cqe)
                continue;
            TSlot& done = slots_[::io_uring_cqe_get_data64(cqe)];
            done.Result = cqe->res < 0 ? TFetched{0, -cqe->res}
                                       : TFetched{static_cast<std::size_t>(cqe->res), 0};
            done.Pending = false;
            ::io_uring_cqe_seen(&ring_, cqe);
        }
        // A read cut short before the file's end, or interrupted, goes on here.
        TFetched result = entry.Result;
        if (result.Error == EINTR || result.Error == EAGAIN ||
            (result.Error == 0 && result.Done > 0 && result.Done < entry.Request.Into.size())) {
            const std::size_t before = result.Error == 0 ? result.Done : 0;
            const TFetched rest =
                ReadFully(fd_, entry.Request.FileOffset + static_cast<std::int64_t>(before),
                          entry.Request.Into.subspan(before));
            result = {before + rest.Done, rest.Error};
        }
        return result;
    }

private:
    struct TSlot {
        TRequest Request;
        TFetched Result;
        bool Pending = false;
        bool Queued = false;
    };

    int fd_;
    std::vector<TSlot> slots_;
    io_uring ring_{};
    bool ready_ = false;
    std::size_t unsubmitted_ = 0;
};

} // namespace

TFetchKind TableFetchKind(std::size_t walks) noexcept
{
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
    depth = std::max<std::size_t>(depth, 1);
    if (kind == TFetchKind::UringPolled) {
        auto uring = std::make_unique<TUringFetch>(fd, depth);
        if (uring->Begin(true))
            return uring;
        kind = TFetchKind::Uring;
    }
    if (kind == TFetchKind::Uring) {
        auto uring = std::make_unique<TUringFetch>(fd, depth);
        if (uring->Begin(false))
            return uring;
        kind = TFetchKind::Threads;
    }
    if (kind == TFetchKind::Threads && depth > 1)
        return std::make_unique<TThreadFetch>(fd, depth);
    return std::make_unique<TInTurnFetch>(fd, depth);
}

} // namespace ravelin
