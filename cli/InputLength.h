#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ravelin {

// A regular file's length ("-": standard input's), none for anything else:
// what a status line can count the bytes read against.
std::optional<std::int64_t> RecordingBytes(const std::string& name);

} // namespace ravelin
