#pragma once

namespace ravelin {

// Ctrl-C (SIGINT) and kill (SIGTERM) stop a listing: the run ends at once,
// even while it waits for a pipe's data, the whole lines it made are written
// out, and ravelin-dump exits 128 + the signal's number (130, 143).
//
// The handlers are installed without SA_RESTART, so that a wait for data
// returns and the run can ask StopSignal().
void InstallStopSignals() noexcept;

// The signal that asked to stop, 0 while none did.
int StopSignal() noexcept;
// Whether one did: what output waits with (WriteAll), so that a write
// blocked on a reader that stopped reading ends too.
bool StopAsked() noexcept;

} // namespace ravelin
