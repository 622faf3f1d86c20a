#pragma once

// Stops a run of a built program mid-walk, as Ctrl-C or a kill would, or
// changes its file under it, at a point its input decides rather than a
// time, so that what the run had read then is known.

#include "tests/support/RunTool.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace ravelin::test {

// Runs the program and calls `change` with its process id once it has read
// `bytes` bytes (the rchar of /proc/PID/io), while it goes on.
TResult RunChangedAfterReading(const std::string& program, TRun run, std::int64_t bytes,
                               std::function<void(pid_t)> change);
// The same, sending the program `signal`.
TResult RunStoppedAfterReading(const std::string& program, TRun run, std::int64_t bytes,
                               int signal);

// Runs the program on a FIFO that is fed `bytes` and then held open, so that
// the program waits for more, and sends it `signal` once the FIFO holds
// nothing unread. The writer gives up after 30 s, so that a run that never
// reads fails rather than hangs.
TResult RunStoppedOnHeldFifo(const std::string& program, const std::string& fifo,
                             std::span<const std::uint8_t> bytes, TRun run, int signal);

} // namespace ravelin::test
