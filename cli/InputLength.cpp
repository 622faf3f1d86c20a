/*
 * Gives a recording's byte length through stat, or fstat on standard input for "-", and none when
 * the call fails.
 */
#include "InputLength.h"

#include <sys/stat.h>
#include <unistd.h>

namespace ravelin {

std::optional<std::int64_t> RecordingBytes(const std::string& name)
{
    struct stat status {};
    const int got = name == "-" ? ::fstat(STDIN_FILENO, &status) : ::stat(name.c_str(), &status);
    // Only a regular file has a fixed length; a pipe, FIFO or terminal gets none.
    if (got != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return static_cast<std::int64_t>(status.st_size);
}

} // namespace ravelin
