#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace ravelin::test {

// A FIFO's writer that sends its bytes once a reader has the FIFO open, and
// then holds it open without sending more, as a failing disk or a network
// share stalls, until Release(). Both waits give up after 30 s, so that a
// test whose reader never comes, or never lets go, fails instead of hanging.
class TStallingWriter {
public:
    TStallingWriter(std::string fifo, std::vector<std::uint8_t> bytes)
        : thread_([this, fifo = std::move(fifo), bytes = std::move(bytes)] {
              int fd = -1;
              for (int tries = 0; tries < 30'000 && fd < 0; ++tries) {
                  // Without a reader, a writer's open that does not wait fails.
                  fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd < 0)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              if (fd < 0)
                  return;
              ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
              EXPECT_EQ(::write(fd, bytes.data(), bytes.size()),
                        static_cast<ssize_t>(bytes.size()));
              std::unique_lock lock(mutex_);
              released_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; });
              ::close(fd);
          })
    {
    }
    TStallingWriter(const TStallingWriter&) = delete;
    TStallingWriter& operator=(const TStallingWriter&) = delete;
    ~TStallingWriter() { Release(); }

    // Closes the FIFO: its reader meets the end.
    void Release()
    {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        released_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false;
    std::thread thread_;
};

} // namespace ravelin::test
