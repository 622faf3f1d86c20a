#pragma once

#include "base/WriteAll.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <memory>
#include <string_view>

namespace ravelin {

// Where a buffer's output goes other than a descriptor: a file's share of
// the output of files walked at once.
class TOutputSink {
public:
    virtual ~TOutputSink() = default;
    // Takes all of text; 0, or the system's error number of a failed write.
    virtual int Write(std::string_view text) noexcept = 0;
};

// Collects output in a buffer and writes it to a file descriptor when the
// buffer is full or on Flush, so a long listing costs one write call per
// 64 KiB rather than one per line. 64 KiB is what a pipe holds, and small
// enough to stay in the processor's cache beside the chunk being listed: a
// megabyte-long buffer was measurably slower, each new stretch of it
// fetched from memory only to be written over.
//
// A failed write (a closed pipe gives EPIPE once SIGPIPE is ignored, a full
// disk ENOSPC) makes the buffer failed for good: nothing more is written, an
// Append that needs to write throws EAbort, which ends a Display run, and
// Error() keeps the system's error number for the caller to report.
class TOutputBuffer {
public:
    static constexpr std::size_t DefaultCapacity = std::size_t{1} << 16;

    // stopAsked: a stop ends a write that waits for room (WriteAll).
    explicit TOutputBuffer(int fd, std::size_t capacity = DefaultCapacity,
                           TStopAsked stopAsked = nullptr);
    explicit TOutputBuffer(TOutputSink& sink, std::size_t capacity = DefaultCapacity);
    TOutputBuffer(const TOutputBuffer&) = delete;
    TOutputBuffer& operator=(const TOutputBuffer&) = delete;

    void Append(std::string_view text)
    {
        if (text.size() <= capacity_ - used_) {
            text.copy(data_.get() + used_, text.size());
            used_ += text.size();
        } else {
            AppendSlow(text);
        }
    }
    void Append(char c)
    {
        if (used_ == capacity_)
            Drain();
        data_[used_++] = c;
    }

    // Writes out what is buffered; false when this or an earlier write failed.
    bool Flush() noexcept;
    // The errno of the failed write; 0 while nothing failed.
    int Error() const noexcept { return error_; }

private:
    void AppendSlow(std::string_view text);
    // Flush, throwing EAbort when it fails.
    void Drain();

    int fd_;
    TOutputSink* sink_ = nullptr;
    std::size_t capacity_;
    TStopAsked stopAsked_;
    std::size_t used_ = 0;
    std::unique_ptr<char[]> data_;
    int error_ = 0;
};

// Appends an integer in decimal.
template <typename TInteger> void AppendNumber(TOutputBuffer& out, TInteger value)
{
    std::array<char, 24> digits{}; // a sign and the 20 digits of 2^64
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    out.Append({digits.data(), static_cast<std::size_t>(end - digits.data())});
}

} // namespace ravelin
