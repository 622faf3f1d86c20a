#include "UringFetch.h"

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <liburing.h>

namespace ravelin {
namespace {

// The user data of the request that asks the kernel to cancel the others.
constexpr std::uint64_t CancelTag = ~std::uint64_t{0};

// The kernel's own queue: requests are handed over in batches, one system
// call for many, and their results come back in any order.
//
// A sandbox may let the ring be set up and then refuse the system calls
// that drive it (io_uring_enter). From then on the ring is refused: a
// request the kernel already took still completes into its buffer, and is
// waited for by looking at the completion queue, which needs no system
// call; a request it never took is read here, with pread. The answer stays
// the same, and the caller is told (Refused) to read the next ones another
// way.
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
        if (::io_uring_queue_init_params(static_cast<unsigned>(slots_.size()), &ring_, &params) !=
            0)
            return false;
        // Before Linux 5.11 a polled ring read only files registered with
        // it: every read of a plain descriptor would fail with EBADF.
        if (polled && (params.features & IORING_FEAT_SQPOLL_NONFIXED) == 0) {
            ::io_uring_queue_exit(&ring_);
            return false;
        }
        ready_ = true;
        polled_ = polled;
        return true;
    }
    ~TUringFetch() override
    {
        if (!ready_)
            return;
        // Every request handed over must come back before its buffer goes;
        // those still in flight are asked to end at once (a read past what
        // the walk needed, or one that hangs).
        bool inFlight = false;
        for (const TSlot& slot : slots_)
            inFlight = inFlight || slot.Pending;
        if (inFlight && refused_ == 0)
            AskCancel();
        for (TSlot& slot : slots_)
            if (slot.Pending)
                Await(slot, {}, false);
        ::io_uring_queue_exit(&ring_);
    }

    TFetchKind Kind() const noexcept override
    {
        return polled_ ? TFetchKind::UringPolled : TFetchKind::Uring;
    }
    std::size_t Depth() const noexcept override { return slots_.size(); }
    int Refused() const noexcept override { return refused_; }

    void Start(std::size_t slot, std::int64_t fileOffset, std::span<std::uint8_t> into) override
    {
        TSlot& entry = slots_[slot];
        assert(!entry.Queued && "a slot's read is finished before the slot is started again");
        entry = TSlot{};
        entry.Offset = fileOffset;
        entry.Into = into;
        // Once refused, or with no room, it is read when it is wanted.
        io_uring_sqe* sqe = Sqe();
        if (!sqe)
            return;
        ::io_uring_prep_read(sqe, fd_, into.data(), static_cast<unsigned>(into.size()),
                             static_cast<__u64>(fileOffset));
        ::io_uring_sqe_set_data64(sqe, slot);
        entry.Sequence = ring_.sq.sqe_tail - 1;
        entry.Queued = true;
        entry.Pending = true;
        unsubmitted_ = true;
    }

    std::optional<TFetched> Finish(std::size_t slot, const TKeepWaiting& keepWaiting) override
    {
        TSlot& entry = slots_[slot];
        if (!entry.Queued)
            return ReadFully(fd_, entry.Offset, entry.Into);
        if (entry.Pending && !Await(entry, keepWaiting, true))
            return std::nullopt;
        entry.Queued = false;
        // A read cut short before the file's end, or interrupted, goes on here.
        TFetched result = entry.Result;
        if (result.Error == EINTR || result.Error == EAGAIN ||
            (result.Error == 0 && result.Done > 0 && result.Done < entry.Into.size())) {
            const std::size_t before = result.Error == 0 ? result.Done : 0;
            const TFetched rest = ReadFully(fd_, entry.Offset + static_cast<std::int64_t>(before),
                                            entry.Into.subspan(before));
            result = {before + rest.Done, rest.Error};
        }
        return result;
    }

private:
    struct TSlot {
        std::int64_t Offset = 0;
        std::span<std::uint8_t> Into;
        TFetched Result;
        bool Queued = false;      // handed to the ring, its result not yet taken
        bool Pending = false;     // handed to the ring, its result not yet in
        std::uint32_t Sequence{}; // its place in the submission queue
    };

    // A submission entry, the queue handed over first when it is full;
    // none once the ring is refused, or when it stays full.
    io_uring_sqe* Sqe()
    {
        if (refused_ != 0)
            return nullptr;
        io_uring_sqe* sqe = ::io_uring_get_sqe(&ring_);
        if (!sqe && Submit())
            sqe = ::io_uring_get_sqe(&ring_);
        return sqe;
    }

    // Hands the queued requests to the kernel; false once refused. An
    // interrupted call, or a kernel short of memory for the moment, leaves
    // them queued for the next.
    bool Submit()
    {
        const int got = ::io_uring_submit(&ring_);
        if (got < 0 && got != -EINTR && got != -EAGAIN && got != -EBUSY) {
            Refuse(-got);
            return false;
        }
        unsubmitted_ = false;
        return true;
    }

    void Refuse(int error) noexcept
    {
        if (refused_ == 0)
            refused_ = error;
    }

    // Whether the kernel has taken the request from the submission queue.
    bool Taken(const TSlot& entry) const noexcept
    {
        const unsigned head = io_uring_smp_load_acquire(ring_.sq.khead);
        return static_cast<std::int32_t>(head - entry.Sequence) > 0;
    }

    // Records a completion: the slot it belongs to is done.
    void Reap(io_uring_cqe* cqe) noexcept
    {
        const std::uint64_t data = ::io_uring_cqe_get_data64(cqe);
        const int res = cqe->res;
        ::io_uring_cqe_seen(&ring_, cqe);
        if (data >= slots_.size())
            return;
        TSlot& done = slots_[data];
        done.Result = res < 0 ? TFetched{0, -res} : TFetched{static_cast<std::size_t>(res), 0};
        done.Pending = false;
    }

    // Waits until the queued request's result is in; false when
    // keepWaiting said stop first. Only an interrupt and a slice that ran
    // out are waited through: any other failure of the wait is the ring
    // refused. readAside: once refused, a request the kernel never took is
    // read here rather than let go.
    bool Await(TSlot& entry, const TKeepWaiting& keepWaiting, bool readAside)
    {
        while (entry.Pending && refused_ == 0) {
            // What was queued since the last hand-over goes first, so that
            // the kernel reads it while this one is waited for; a request it
            // has not taken yet (a hand-over that was interrupted, a polled
            // ring's thread asleep) is handed over again. Neither makes a
            // system call while a polled ring's thread is awake.
            if ((unsubmitted_ || !Taken(entry)) && !Submit())
                break;
            // A result already in needs no wait, nor a call into the library.
            io_uring_cqe* cqe = nullptr;
            if (::io_uring_peek_cqe(&ring_, &cqe) == 0 && cqe) {
                Reap(cqe);
                continue;
            }
            __kernel_timespec slice{0, std::chrono::nanoseconds(WaitSlice).count()};
            const int got = ::io_uring_wait_cqe_timeout(&ring_, &cqe, &slice);
            if (got == 0 && cqe) {
                Reap(cqe);
            } else if (got == -ETIME || got == -EINTR) {
                if (keepWaiting && !keepWaiting())
                    return false;
            } else {
                Refuse(got < 0 ? -got : EIO);
            }
        }
        return !entry.Pending || AwaitRefused(entry, keepWaiting, readAside);
    }

    // The same once the ring is refused: a request the kernel took completes
    // on its own, and the completion queue is looked at without a system
    // call; one it never took is read here. A polled ring's thread, while
    // awake, may still take one: it sleeps once idle, and only a system call
    // wakes it.
    bool AwaitRefused(TSlot& entry, const TKeepWaiting& keepWaiting, bool readAside)
    {
        constexpr std::chrono::milliseconds Nap{1};
        for (std::int64_t naps = 1; entry.Pending; ++naps) {
            io_uring_cqe* cqe = nullptr;
            while (::io_uring_peek_cqe(&ring_, &cqe) == 0 && cqe)
                Reap(cqe);
            if (!entry.Pending)
                break;
            const bool sleeping = !polled_ || (io_uring_smp_load_acquire(ring_.sq.kflags) &
                                               IORING_SQ_NEED_WAKEUP) != 0;
            if (!Taken(entry) && sleeping) {
                if (readAside)
                    entry.Result = ReadFully(fd_, entry.Offset, entry.Into);
                entry.Pending = false;
                break;
            }
            std::this_thread::sleep_for(Nap);
            if (keepWaiting && naps % (WaitSlice / Nap) == 0 && !keepWaiting())
                return false;
        }
        return true;
    }

    void AskCancel()
    {
        io_uring_sqe* sqe = Sqe();
        if (!sqe)
            return;
        // Linux 5.19 and later cancel every request so; before, the request
        // fails and the reads are waited for.
        ::io_uring_prep_cancel64(sqe, 0, IORING_ASYNC_CANCEL_ANY);
        ::io_uring_sqe_set_data64(sqe, CancelTag);
        Submit();
    }

    int fd_;
    std::vector<TSlot> slots_;
    io_uring ring_{};
    bool ready_ = false;
    bool polled_ = false;
    bool unsubmitted_ = false; // requests queued since the last hand-over
    int refused_ = 0;
};

} // namespace

std::unique_ptr<TPageFetch> MakeUringFetch(int fd, std::size_t depth, bool polled)
{
    auto uring = std::make_unique<TUringFetch>(fd, depth);
    if (!uring->Begin(polled))
        return nullptr;
    return uring;
}

} // namespace ravelin
