#include "WriteAll.h"

#include <cerrno>

#include <unistd.h>

namespace ravelin {

int WriteAll(int fd, std::string_view text) noexcept
{
    while (!text.empty()) {
        const ssize_t wrote = ::write(fd, text.data(), text.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return wrote < 0 ? errno : EIO;
        text.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return 0;
}

int WriteAll(int fd, std::span<const std::uint8_t> bytes) noexcept
{
    return WriteAll(fd,
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace ravelin
