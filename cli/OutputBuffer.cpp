/*
 * Holds the buffer's out-of-line paths: its two constructors, Flush, Drain and the Append for text
 * that does not fit. Once a write fails, error_ is kept and Flush returns false without writing
 * again; Drain turns that false into EAbort.
 */
#include "OutputBuffer.h"

#include "base/Exceptions.h"
#include "base/WriteAll.h"

#include <algorithm>

namespace ravelin {

TOutputBuffer::TOutputBuffer(int fd, std::size_t capacity, TStopAsked stopAsked)
    // Not zeroed: a page is touched only when output reaches it.
    : fd_(fd), capacity_(capacity), stopAsked_(stopAsked),
      data_(std::make_unique_for_overwrite<char[]>(capacity))
{
}

// fd_ is -1 because sink_ takes every write: Flush chooses the sink whenever one is set.
TOutputBuffer::TOutputBuffer(TOutputSink& sink, std::size_t capacity)
    : fd_(-1), sink_(&sink), capacity_(capacity), stopAsked_(nullptr),
      data_(std::make_unique_for_overwrite<char[]>(capacity))
{
}

bool TOutputBuffer::Flush() noexcept
{
    if (error_ != 0)
        return false;
    const std::string_view text(data_.get(), used_);
    error_ = sink_ ? sink_->Write(text) : WriteAll(fd_, text, stopAsked_);
    // used_ is reset even when the write failed, so the buffered text is dropped rather than
    // retried.
    used_ = 0;
    return error_ == 0;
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
        // Text longer than the room left goes in as many parts as it takes. With a capacity of
        // 65536, used_ at 65000 and 2000 bytes to add, 536 bytes go in, the buffer drains, and
        // then the other 1464 go in.
        const std::size_t part = std::min(text.size(), capacity_ - used_);
        text.copy(data_.get() + used_, part);
        used_ += part;
        text.remove_prefix(part);
    }
}

} // namespace ravelin
