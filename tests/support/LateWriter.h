#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace ravelin::test {

// A writer that comes to a FIFO only when a test has gone on far too long:
// after 30 s it opens the FIFO for writing and closes it again, which ends
// an open or a read that waits for a writer. A test that should never have
// waited then fails (Came()) instead of hanging.
class TLateWriter {
public:
    explicit TLateWriter(std::string fifo)
        : thread_([this, fifo = std::move(fifo)] {
              std::unique_lock lock(mutex_);
              if (wake_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; }))
                  return;
              came_ = true;
              // Without waiting itself: with no reader left, the open fails.
              const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd >= 0)
                  ::close(fd);
          })
    {
    }
    TLateWriter(const TLateWriter&) = delete;
    TLateWriter& operator=(const TLateWriter&) = delete;
    ~TLateWriter() { Stop(); }

    // Ends the wait; true when the writer had to come.
    bool Came()
    {
        Stop();
        return came_;
    }

private:
    void Stop()
    {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    bool came_ = false;
    std::thread thread_;
};

} // namespace ravelin::test
