#include "StopSignals.h"

#include <csignal>
#include <initializer_list>

namespace ravelin {
namespace {

// A signal handler can only leave word of the signal in a flag of the
// program's own: the one piece of program-wide state, read by the run.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal)
{
    stopSignal = signal;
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
    return stopSignal;
}

bool StopAsked() noexcept
{
    return stopSignal != 0;
}

} // namespace ravelin
