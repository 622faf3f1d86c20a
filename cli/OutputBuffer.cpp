#include "OutputBuffer.h"

#include "base/Exceptions.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace ravelin {

TOutputBuffer::TOutputBuffer(int fd, std::size_t capacity)
    // Not zeroed: a page is touched only when output reaches it.
    : fd_(fd), capacity_(capacity), data_(std::make_unique_for_overwrite<char[]>(capacity))
{
}

bool TOutputBuffer::Flush() noexcept
{
    if (failed_)
        return false;
    std::size_t done = 0;
    while (done < used_) {
        const ssize_t wrote = ::write(fd_, data_.get() + done, used_ - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            failed_ = true;
            // write() returning 0 for a non-empty buffer makes no progress.
            error_ = wrote < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(wrote);
    }
    used_ = 0;
    return !failed_;
}

void TOutputBuffer::Drain()
{
    if (!Flush())
        throw EAbort("");
}

void TOutputBuffer::AppendSlow(std::string_view text)
{
    while (!text.empty()) {
        if (used_ == capacity_)
            Drain();
        const std::size_t part = std::min(text.size(), capacity_ - used_);
        text.copy(data_.get() + used_, part);
        used_ += part;
        text.remove_prefix(part);
    }
}

} // namespace ravelin
