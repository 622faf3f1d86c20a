/*
 * Runs a program under a read-holding launcher and signals it while one of its reads is held in
 * the kernel. The launcher gets one end of a socket pair, the offset and the uring flag ahead of
 * the program and its arguments, and sends back a seccomp listener over that socket. A supervisor
 * thread receives each filtered call, leaves its id unanswered, and sends the signal at the first
 * one. It lets held calls continue eight seconds after the signal and kills a program that held
 * nothing within thirty seconds, while the calling thread runs the launcher through RunTool and
 * times the exit.
 */
#include "HeldReads.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <future>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ravelin::test {
namespace {

using TClock = std::chrono::steady_clock;

constexpr auto LetGoAfter = std::chrono::seconds(8);
// Counted from the moment the pid is known, and covering both the wait for the listener and the
// wait for a first held call.
constexpr auto GiveUp = std::chrono::seconds(30);

// The listener the holder sends, or none once `until` has passed or the
// holder went away.
TFd ReceiveListener(const TFd& channel, TClock::time_point until)
{
    while (TClock::now() < until) {
        pollfd ready{channel.Get(), POLLIN, 0};
        // A 20 ms poll lets the deadline be checked instead of blocking in recvmsg.
        if (::poll(&ready, 1, 20) <= 0)
            continue;
        char byte = 0;
        iovec data{&byte, 1};
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        // Anything but the one byte with its descriptor, including 0 when the holder closed its
        // end, ends the wait with no listener; MSG_CMSG_CLOEXEC keeps the received descriptor out
        // of later children.
        if (::recvmsg(channel.Get(), &message, MSG_CMSG_CLOEXEC) != 1)
            return {};
        const cmsghdr* header = CMSG_FIRSTHDR(&message);
        if (!header || header->cmsg_type != SCM_RIGHTS)
            return {};
        int fd = -1;
        std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
        return TFd(fd);
    }
    return {};
}

// Lets a held call run as it would have.
void LetGo(const TFd& listener, std::uint64_t id)
{
    seccomp_notif_resp response{};
    response.id = id;
    // CONTINUE has the kernel run the held call itself; the ioctl's result is not looked at.
    response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    ::ioctl(listener.Get(), SECCOMP_IOCTL_NOTIF_SEND, &response);
}

} // namespace

THeldStop RunStoppedInHeldRead(const std::string& program, TRun run, THoldPlan plan, int signal)
{
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0)
        throw std::runtime_error("socketpair failed");
    const TFd channel(ends[0]);
    TFd theirs(ends[1]);
    // The holder's end is inherited across its start.
    ::fcntl(theirs.Get(), F_SETFD, 0);
    std::vector<std::string> args{std::to_string(theirs.Get()), std::to_string(plan.From),
                                  plan.Uring ? "uring" : "-", program};
    args.insert(args.end(), run.Args.begin(), run.Args.end());
    run.Args = std::move(args);

    std::promise<pid_t> started;
    std::atomic<bool> ended = false;
    THeldStop stop;
    TClock::time_point signalled;
    // Closing our copy of the holder's end right after the start leaves the holder as its only
    // owner, so the holder's exit reads as end of file in ReceiveListener.
    run.Started = [&](pid_t pid) {
        theirs.Close();
        started.set_value(pid);
    };
    std::thread supervisor([&, future = started.get_future()]() mutable {
        const pid_t pid = future.get();
        // -1 means the run never started, and the supervisor returns at once.
        if (pid < 0)
            return;
        const TClock::time_point until = TClock::now() + GiveUp;
        const TFd listener = ReceiveListener(channel, until);
        if (listener.Get() < 0)
            return;
        std::vector<std::uint64_t> held;
        bool lettingGo = false;
        while (!ended) {
            const TClock::time_point now = TClock::now();
            // Once a call has been held, this deadline no longer applies; only the let-go timer
            // does.
            if (!stop.Held && now > until) {
                ::kill(pid, SIGKILL);
                break;
            }
            // Eight seconds after the signal every held call is released, and lettingGo makes each
            // later call run at once too.
            if (stop.Held && !lettingGo && now > signalled + LetGoAfter) {
                lettingGo = true;
                for (const std::uint64_t id : held)
                    LetGo(listener, id);
                held.clear();
            }
            pollfd ready{listener.Get(), POLLIN, 0};
            if (::poll(&ready, 1, 10) <= 0)
                continue;
            // Readiness without POLLIN means hang-up or error on the listener, that is, no
            // filtered process is left.
            if ((ready.revents & POLLIN) == 0)
                break; // the program is gone
            seccomp_notif call{};
            // A receive can fail when the caller died in the meantime; that call is simply
            // skipped.
            if (::ioctl(listener.Get(), SECCOMP_IOCTL_NOTIF_RECV, &call) != 0)
                continue;
            if (lettingGo) {
                LetGo(listener, call.id);
                continue;
            }
            held.push_back(call.id);
            // Only the first held call sends the signal and starts the let-go clock; later ones
            // are just queued.
            if (!stop.Held) {
                stop.Held = true;
                signalled = TClock::now();
                ::kill(pid, signal);
            }
        }
        // Calls still held when the loop stops are released rather than left waiting.
        for (const std::uint64_t id : held)
            LetGo(listener, id);
    });
    const auto join = [&] {
        ended = true;
        supervisor.join();
    };
    try {
        stop.Result = RunTool(std::string(RAVELIN_READ_HOLDER), run);
    } catch (...) {
        try {
            // Unblocks the supervisor when RunTool failed before Started ran; if Started had run,
            // set_value throws future_error, which is expected here.
            started.set_value(-1);
        } catch (const std::future_error&) {
        }
        join();
        throw;
    }
    // Taken before the join so that the supervisor's last poll does not count toward ExitedAfter.
    const TClock::time_point exited = TClock::now();
    join();
    if (stop.Held)
        stop.ExitedAfter =
            std::chrono::duration_cast<std::chrono::milliseconds>(exited - signalled);
    return stop;
}

} // namespace ravelin::test
