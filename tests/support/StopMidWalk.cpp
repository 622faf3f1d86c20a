/*
 * Runs a built program through RunTool while a helper thread acts on it at a point set by how much
 * input it has used. The helper gets the child's pid through a promise that run.Started fulfils.
 * It then either polls the rchar count in /proc/PID/io until a threshold is reached, or feeds a
 * FIFO until the program has drained it. Joined makes sure the helper always finishes: it sets
 * `ended` so that polling stops, and it hands the helper -1 if no process ever started. Every wait
 * is capped at GiveUp.
 */
#include "StopMidWalk.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace ravelin::test {
namespace {

constexpr auto GiveUp = std::chrono::seconds(30);

// The bytes a process has read, or -1 once it is gone.
std::int64_t BytesRead(pid_t pid)
{
    // A file that cannot be opened, because the process is gone or the pid is -1, yields no names,
    // so the loop never runs and the function returns -1.
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    for (std::string name; io >> name;) {
        std::int64_t value = 0;
        io >> value;
        if (name == "rchar:")
            return value;
    }
    // Also reached when no rchar line is present.
    return -1;
}

// Runs the program, then lets the helper thread end: told the run ended, and
// given no process to wait for when none started.
template <typename TRunIt>
TResult Joined(std::thread& helper, std::atomic<bool>& ended, std::promise<pid_t>& started,
               TRunIt runIt)
{
    TResult result;
    try {
        result = runIt();
    } catch (...) {
        ended = true;
        try {
            // The helper may still be blocked in future.get(); -1 wakes it and makes it return at
            // once. If Started already supplied a pid, set_value throws future_error, which is
            // ignored.
            started.set_value(-1);
        } catch (const std::future_error&) {
        }
        // Joined before rethrowing, because destroying a joinable std::thread calls
        // std::terminate.
        helper.join();
        throw;
    }
    // Set before join so that a helper still polling leaves its loop instead of running on until
    // GiveUp.
    ended = true;
    helper.join();
    return result;
}

} // namespace

TResult RunChangedAfterReading(const std::string& program, TRun run, std::int64_t bytes,
                               std::function<void(pid_t)> change)
{
    std::promise<pid_t> started;
    std::atomic<bool> ended = false;
    // Both lambdas capture locals by reference; Joined joins the thread before these locals go out
    // of scope.
    run.Started = [&](pid_t pid) { started.set_value(pid); };
    std::thread watcher([&, future = started.get_future()]() mutable {
        const pid_t pid = future.get();
        const auto until = std::chrono::steady_clock::now() + GiveUp;
        while (!ended && std::chrono::steady_clock::now() < until) {
            const std::int64_t read = BytesRead(pid);
            if (read < 0)
                return;
            // The check runs every 1 ms, so with bytes = 4096 the program may have read well past
            // 4096 by the time change runs. change runs at most once.
            if (read >= bytes) {
                change(pid);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    return Joined(watcher, ended, started, [&] { return RunTool(program, run); });
}

TResult RunStoppedAfterReading(const std::string& program, TRun run, std::int64_t bytes, int signal)
{
    return RunChangedAfterReading(program, std::move(run), bytes,
                                  [signal](pid_t pid) { ::kill(pid, signal); });
}

TResult RunStoppedOnHeldFifo(const std::string& program, const std::string& fifo,
                             std::span<const std::uint8_t> bytes, TRun run, int signal)
{
    std::promise<pid_t> started;
    std::atomic<bool> ended = false;
    run.Started = [&](pid_t pid) { started.set_value(pid); };
    std::thread writer([&, future = started.get_future()]() mutable {
        const pid_t pid = future.get();
        const auto until = std::chrono::steady_clock::now() + GiveUp;
        // Opened once the program has it open for reading (ENXIO until then),
        // so that a program that never opens it cannot hold the writer.
        int fd = -1;
        // The pid > 0 test skips the loop when Joined sent -1.
        while (pid > 0 && !ended && std::chrono::steady_clock::now() < until &&
               (fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        std::size_t done = 0;
        // A write to a pipe can be partial, so the loop resumes at `done`; an error stops it.
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0)
                break;
            done += static_cast<std::size_t>(wrote);
        }
        // Starts at 1 so the loop runs; FIONREAD reports the bytes still unread in the pipe.
        int unread = 1;
        while (unread > 0 && std::chrono::steady_clock::now() < until) {
            ::ioctl(fd, FIONREAD, &unread);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::kill(pid, signal);
        // The FIFO stays open until the run ends, so the program never sees end of input before
        // the signal arrives.
        while (!ended && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(fd);
    });
    return Joined(writer, ended, started, [&] { return RunTool(program, run); });
}

} // namespace ravelin::test
