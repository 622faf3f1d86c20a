#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace ravelin {

// printf into a string of any length: the tables of the summaries are laid
// out in printf's columns.
template <typename... TArgs> std::string Format(const char* format, TArgs... args)
{
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

// A time as h:mm:ss.mmm (h:mm:ss without the milliseconds), the hours not
// padded. Every clock the tools show is written here, from milliseconds cut
// down, never rounded up: a time shown has been reached.
std::string ClockText(std::uint64_t milliseconds, bool withMilliseconds = true);

} // namespace ravelin
