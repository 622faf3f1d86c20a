#pragma once

#include <cstdint>
#include <span>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace ravelin::test {

// A stream whose reads fail in the middle, as a failing disk's do: a socket
// that delivers the bytes, and then ECONNRESET. The peer writes them from a
// thread of its own and closes with data of its own left unread, which is
// what resets a Unix socket; its reader gets every byte sent before the
// failure.
class TFailingSocket {
public:
    explicit TFailingSocket(std::vector<std::uint8_t> bytes)
    {
        int ends[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        read_ = ends[1];
        const int peer = ends[0];
        // Left unread at the peer, so that its close resets the socket.
        const char unread = 0;
        if (::write(read_, &unread, 1) != 1)
            return;
        writer_ = std::thread([bytes = std::move(bytes), peer] {
            std::size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t wrote =
                    ::send(peer, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
                if (wrote <= 0)
                    break;
                done += static_cast<std::size_t>(wrote);
            }
            ::close(peer);
        });
    }
    TFailingSocket(const TFailingSocket&) = delete;
    TFailingSocket& operator=(const TFailingSocket&) = delete;
    ~TFailingSocket()
    {
        if (read_ >= 0)
            ::shutdown(read_, SHUT_RDWR); // a writer still waiting for room stops
        if (writer_.joinable())
            writer_.join();
        if (read_ >= 0)
            ::close(read_);
    }

    // The end to read from, -1 when no socket could be made.
    int ReadEnd() const noexcept { return read_; }

private:
    int read_ = -1;
    std::thread writer_;
};

} // namespace ravelin::test
