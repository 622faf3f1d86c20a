#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ravelin {

// True once the program was asked to stop (the terminal tool's Ctrl-C and
// SIGTERM); safe to call from anywhere.
using TStopAsked = bool (*)() noexcept;

// Writes all of text to the descriptor, one write after another, trying
// again where a signal interrupted one. Returns 0, or the system's error
// number for the write that failed; a write that took nothing of a
// non-empty rest counts as EIO, as it would never end.
//
// With stopAsked, a stop ends a write that waits for room: the signal
// interrupts a blocked write, and from then on only what the descriptor
// takes within 50 ms is written (at most PIPE_BUF bytes a call, which a pipe
// with room takes without waiting). What is left then gives EINTR.
int WriteAll(int fd, std::string_view text, TStopAsked stopAsked = nullptr) noexcept;
int WriteAll(int fd, std::span<const std::uint8_t> bytes) noexcept;

} // namespace ravelin
