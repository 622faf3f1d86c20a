#pragma once

// Runs one of the built programs as a user would: its standard output on a
// pipe or a terminal, its standard error on a pipe, the environment changed
// as asked, as this process's user or an unprivileged one; returns what it
// printed and its exit code.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace ravelin::test {

// Owns a file descriptor.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : fd_(fd) {}
    TFd(TFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    TFd& operator=(TFd&& other) noexcept
    {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        return *this;
    }
    ~TFd() { Close(); }
    int Get() const noexcept { return fd_; }
    void Close() noexcept
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// A pipe's reading and writing ends, closed on exec.
std::pair<TFd, TFd> Pipe();

enum class TStdout {
    Pipe,       // read to the end
    Terminal,   // a pseudo-terminal in raw mode, so "\n" stays "\n"
    ClosedPipe, // a pipe whose reading end is closed before the start
    FirstLine,  // a pipe whose reader closes it after the first line
    // A pipe whose reader stops reading after the first output and keeps it
    // open: once the pipe is full, so that the program's writes wait,
    // SignalAfterFirstOutput is sent. A program that does not end then is
    // let go after 30 s by closing the pipe.
    StalledPipe,
    DevFull, // /dev/full: every write fails with ENOSPC
    Closed,  // no standard output at all
};

struct TEnv {
    std::string Name;
    std::optional<std::string> Value; // nullopt: unset
};

// Who runs the program.
enum class TUser {
    Same, // this process's user
    // A user who may do only what the permissions let everyone do, for the
    // cases root's powers would hide (a file without read permission): this
    // process's user unless it is root; under root, nobody:nogroup with no
    // supplementary groups, through util-linux's setpriv. What the program
    // opens must be reachable by every user (TTempFile::ShareFolder); a
    // program in folders they cannot pass is run from a copy under the
    // temporary folder.
    Unprivileged,
};

// Why no program can run as TUser::Unprivileged here, or nullopt when it
// can: for a test to skip with.
std::optional<std::string> WhyNotUnprivileged();

struct TRun {
    std::vector<std::string> Args;
    TStdout Output = TStdout::Pipe;
    std::vector<TEnv> Env = {};
    // Standard error a pseudo-terminal in raw mode rather than a pipe.
    bool ErrTerminal = false;
    // Called once the program's first output has arrived on a pipe, while
    // the program waits for the pipe to be read on: it has read its input
    // only as far as that output needed.
    std::function<void()> AfterFirstOutput = {};
    // A signal sent to the program then (after AfterFirstOutput), or 0;
    // with StalledPipe, once the pipe is full.
    int SignalAfterFirstOutput = 0;
    // Called with the program's process id as soon as it runs, before its
    // output is read; it must not wait.
    std::function<void(pid_t)> Started = {};
    // TUser::Unprivileged where WhyNotUnprivileged() gives a reason fails
    // the run with that reason.
    TUser User = TUser::Same;
};

struct TResult {
    int ExitCode = -1; // -1 when the process did not exit normally
    std::string Out;
    std::string Err;
};

// program: the path of the program to run.
TResult RunTool(const std::string& program, const TRun& run);

} // namespace ravelin::test
