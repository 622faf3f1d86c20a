#include "WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <poll.h>
#include <unistd.h>

namespace ravelin {

int WriteAll(int fd, std::string_view text, TStopAsked stopAsked) noexcept
{
    // Once stopped, a reader still reading gets the rest, one that does not
    // read within this long gets no more.
    constexpr int GraceMs = 50;
    while (!text.empty()) {
        std::size_t part = text.size();
        if (stopAsked && stopAsked()) {
            pollfd room{fd, POLLOUT, 0};
            if (::poll(&room, 1, GraceMs) <= 0 || (room.revents & POLLOUT) == 0)
                return EINTR;
            part = std::min<std::size_t>(part, PIPE_BUF);
        }
        const ssize_t wrote = ::write(fd, text.data(), part);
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
