#pragma once

#include "base/WriteAll.h"
#include "tests/support/RunTool.h"

#include <array>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace ravelin::test {

// Writes bytes into a pipe from a thread of its own, so that a reader on
// the other end can take them at its pace, and closes it at the end. The
// reader must take all but what the pipe holds, or drain it, or the writer
// never ends.
class TPipeWriter {
public:
    explicit TPipeWriter(std::vector<std::uint8_t> bytes)
    {
        auto [readEnd, writeEnd] = Pipe();
        read_ = std::move(readEnd);
        writer_ = std::thread(
            [bytes = std::move(bytes), fd = std::move(writeEnd)] { WriteAll(fd.Get(), bytes); });
    }
    TPipeWriter(const TPipeWriter&) = delete;
    TPipeWriter& operator=(const TPipeWriter&) = delete;
    ~TPipeWriter() { writer_.join(); }
    int ReadEnd() const noexcept { return read_.Get(); }
    // Takes what the reader left, so that the writer can end.
    void Drain() const noexcept
    {
        std::array<std::uint8_t, 65536> scratch{};
        while (::read(read_.Get(), scratch.data(), scratch.size()) > 0) {
        }
    }

private:
    TFd read_;
    std::thread writer_;
};

} // namespace ravelin::test
