#include "StopSignals.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace ravelin {
namespace {

// A signal handler can only leave word of the signal in a flag of the
// program's own: the one piece of program-wide state, read by the run. The
// jobs of a shelf read it on threads of their own, while the handler writes
// it on whichever thread the signal interrupts: a volatile sig_atomic_t is
// safe only within one thread, a lock-free atomic is safe across threads
// and in a handler.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal)
{
    stopSignal.store(signal, std::memory_order_relaxed);
}

} // namespace

void InstallStopSignals() noexcept
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (const int signal : {SIGINT, SIGTERM})
        sigaction(signal, &action, nullptr);
}

int StopSignal() noexcept
{
    return stopSignal.load(std::memory_order_relaxed);
}

bool StopAsked() noexcept
{
    return StopSignal() != 0;
}

} // namespace ravelin
