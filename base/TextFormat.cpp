/*
 * Writes a millisecond count as clock text, with hours not wrapped at 24.
 */
#include "TextFormat.h"

#include <cinttypes>

namespace ravelin {

std::string ClockText(std::uint64_t milliseconds, bool withMilliseconds)
{
    // Example: 3723456 ms gives 1 hour, 62 % 60 = 2 minutes and 3723 % 60 = 3 seconds, so
    // "1:02:03", or "1:02:03.456" with milliseconds.
    const std::uint64_t hours = milliseconds / 3'600'000;
    const std::uint64_t minutes = milliseconds / 60'000 % 60;
    const std::uint64_t seconds = milliseconds / 1000 % 60;
    if (!withMilliseconds)
        return Format("%" PRIu64 ":%02" PRIu64 ":%02" PRIu64, hours, minutes, seconds);
    return Format("%" PRIu64 ":%02" PRIu64 ":%02" PRIu64 ".%03" PRIu64, hours, minutes, seconds,
                  milliseconds % 1000);
}

} // namespace ravelin
