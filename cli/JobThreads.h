#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ravelin {

// A job's hold on the state its work touches. The job's thread holds it
// while it works and lets go of it only around calls that may wait in the
// system for as long as a file makes them (TRunProgress::BlockingBegins),
// so that another thread that takes it finds the state as the job left it
// between two steps, untouched until the job gets it back. A read of a hung
// network or FUSE file system never returns: its job then never does.
class TJobGate {
public:
    void Hold() noexcept { mutex_.lock(); }
    void LetGo() noexcept { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

// How long a stop waits for the jobs to end by themselves, between their
// chunks and in their waits, before it reports for them those held in a
// read, well within the half second a stop may take.
inline constexpr std::chrono::milliseconds StopGrace{250};

// The work of ravelin-dump on threads of their own, one a job, each holding
// its gate around its work, while the thread that started them only waits:
// for all of them to end, or for a stop (Ctrl-C, SIGTERM), which no read
// holds up.
class TJobThreads {
public:
    using TWork = std::function<void(std::size_t job)>;
    explicit TJobThreads(std::size_t jobs);
    TJobThreads(const TJobThreads&) = delete;
    TJobThreads& operator=(const TJobThreads&) = delete;
    // Joins the threads.
    ~TJobThreads();

    TJobGate& Gate(std::size_t job) noexcept;
    // Runs work(job) for each job on a thread of its own.
    void Start(const TWork& work);

    // Waits until every job's work has returned: true, the threads joined.
    // Once a stop is asked, each thread is sent its signal, so that a write
    // it waits in ends, and given StopGrace: false when a job's work has not
    // returned by then.
    bool AwaitAll();
    // After AwaitAll said false: holds every job's gate in turn, which a job
    // lets go of in a call that may wait or at its end, and returns whether
    // every job's work has returned after all (then the gates are let go
    // and the threads joined). Otherwise the gates stay held, the work's
    // state the caller's: it reports for the jobs and ends the process
    // (EndStopped), leaving the threads in their calls.
    bool HoldAll();

private:
    struct TJob;
    struct TShared;
    void Join();

    std::unique_ptr<TShared> shared_;
};

// Ends the process after a stop while some job waits in a call that has not
// returned: exit status 128 + the signal, with no destructor run, for the
// job still has its objects.
[[noreturn]] void EndStopped(int signal) noexcept;

} // namespace ravelin
