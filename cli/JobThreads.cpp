#include "JobThreads.h"

#include "base/ExitStatus.h"
#include "cli/StopSignals.h"

#include <condition_variable>
#include <optional>
#include <utility>
#include <vector>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace ravelin {
namespace {

// How often the waiting thread asks whether a stop came: a signal wakes
// whichever thread it lands on, which may be a job's.
constexpr std::chrono::milliseconds Poll{20};

} // namespace

struct TJobThreads::TJob {
    TJobGate Gate;
    bool Ended = false; // the work returned; under the gate
    std::thread Thread;
};

struct TJobThreads::TShared {
    std::vector<std::unique_ptr<TJob>> Jobs;
    std::mutex Mutex;
    std::condition_variable Ended;
    std::size_t Running = 0;
};

TJobThreads::TJobThreads(std::size_t jobs) : shared_(std::make_unique<TShared>())
{
    for (std::size_t job = 0; job < jobs; ++job)
        shared_->Jobs.push_back(std::make_unique<TJob>());
}

void TJobThreads::Start(const TWork& work)
{
    shared_->Running = shared_->Jobs.size();
    for (std::size_t index = 0; index < shared_->Jobs.size(); ++index) {
        TJob& job = *shared_->Jobs[index];
        job.Thread = std::thread([&job, &shared = *shared_, work, index] {
            job.Gate.Hold();
            work(index);
            job.Ended = true;
            job.Gate.LetGo();
            {
                const std::lock_guard lock(shared.Mutex);
                --shared.Running;
            }
            shared.Ended.notify_all();
        });
    }
}

TJobThreads::~TJobThreads()
{
    Join();
}

TJobGate& TJobThreads::Gate(std::size_t job) noexcept
{
    return shared_->Jobs[job]->Gate;
}

bool TJobThreads::AwaitAll()
{
    std::unique_lock lock(shared_->Mutex);
    std::optional<std::chrono::steady_clock::time_point> deadline;
    while (shared_->Running > 0) {
        if (!deadline && StopAsked()) {
            deadline = std::chrono::steady_clock::now() + StopGrace;
            // A thread not yet joined may be signalled, its work done or not.
            for (const std::unique_ptr<TJob>& job : shared_->Jobs)
                ::pthread_kill(job->Thread.native_handle(), StopSignal());
        }
        if (deadline && std::chrono::steady_clock::now() >= *deadline)
            return false;
        shared_->Ended.wait_for(lock, Poll);
    }
    lock.unlock();
    Join();
    return true;
}

bool TJobThreads::HoldAll()
{
    bool ended = true;
    for (const std::unique_ptr<TJob>& job : shared_->Jobs) {
        job->Gate.Hold();
        ended = ended && job->Ended;
    }
    if (!ended) {
        // The threads whose work is done are joined, as a thread left
        // behind should be one that waits in its call.
        for (const std::unique_ptr<TJob>& job : shared_->Jobs)
            if (job->Ended)
                job->Thread.join();
        return false;
    }
    for (const std::unique_ptr<TJob>& job : shared_->Jobs)
        job->Gate.LetGo();
    Join();
    return true;
}

void TJobThreads::Join()
{
    for (const std::unique_ptr<TJob>& job : shared_->Jobs)
        if (job->Thread.joinable())
            job->Thread.join();
}

void EndStopped(int signal) noexcept
{
    ::_exit(ExitForSignal(signal));
}

} // namespace ravelin
