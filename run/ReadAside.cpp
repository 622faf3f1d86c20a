#include "ReadAside.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace ravelin {

// What the caller and the reading thread share; the thread keeps it alive
// for as long as it runs, so an abandoned job still finds it.
struct TReadAside::TShared {
    std::mutex Lock;
    std::condition_variable Changed;
    std::function<void()> Job; // the next one, until the thread takes it
    bool Running = false;
    bool Quit = false;
    std::exception_ptr Failure;

    void Serve()
    {
        std::unique_lock lock(Lock);
        for (;;) {
            Changed.wait(lock, [this] { return Quit || Job; });
            if (!Job)
                return;
            std::function<void()> job = std::move(Job);
            Job = nullptr;
            lock.unlock();
            std::exception_ptr failure;
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            // Whatever the job held goes now, on this thread, before the
            // caller is told it is done.
            job = nullptr;
            lock.lock();
            Failure = failure;
            Running = false;
            Changed.notify_all();
        }
    }
};

TReadAside::TReadAside() : shared_(std::make_shared<TShared>())
{
    std::thread([shared = shared_] { shared->Serve(); }).detach();
}

TReadAside::~TReadAside()
{
    const std::lock_guard lock(shared_->Lock);
    shared_->Quit = true;
    shared_->Changed.notify_all();
}

bool TReadAside::Run(std::function<void()> job, TRunProgress* progress, TRunProgressFacts facts)
{
    if (abandoned_)
        return false;
    TShared& shared = *shared_;
    std::unique_lock lock(shared.Lock);
    shared.Job = std::move(job);
    shared.Running = true;
    shared.Failure = nullptr;
    shared.Changed.notify_all();
    for (int slices = 0;; ++slices) {
        if (shared.Changed.wait_for(lock, Slice, [&shared] { return !shared.Running; }))
            break;
        if (progress == nullptr)
            continue;
        facts.Waiting = true;
        facts.WaitedMs = (slices + 1) * Slice.count();
        lock.unlock();
        const bool going = progress->KeepGoing(facts);
        lock.lock();
        if (!going && shared.Running) {
            abandoned_ = true;
            shared.Quit = true;
            return false;
        }
    }
    if (const std::exception_ptr failure = std::exchange(shared.Failure, nullptr))
        std::rethrow_exception(failure);
    return true;
}

} // namespace ravelin
