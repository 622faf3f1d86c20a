#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace ravelin {

// Writes all of text to the descriptor, one write after another, trying
// again where a signal interrupted one. Returns 0, or the system's error
// number for the write that failed; a write that took nothing of a
// non-empty rest counts as EIO, as it would never end.
int WriteAll(int fd, std::string_view text) noexcept;
int WriteAll(int fd, std::span<const std::uint8_t> bytes) noexcept;

} // namespace ravelin
