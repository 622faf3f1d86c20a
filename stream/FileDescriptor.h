#pragma once

#include <string>
#include <utility>

#include <unistd.h>

namespace ravelin {

// A descriptor a source reads from: closed at the end when the source opened
// it, left to its owner when it was handed over.
class TFileDescriptor {
public:
    TFileDescriptor(int fd, bool owned) noexcept : fd_(fd), owned_(owned) {}
    TFileDescriptor(TFileDescriptor&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), owned_(other.owned_)
    {
    }
    TFileDescriptor& operator=(TFileDescriptor&&) = delete;
    ~TFileDescriptor()
    {
        if (fd_ >= 0 && owned_)
            ::close(fd_);
    }

    int Get() const noexcept { return fd_; }
    bool Owned() const noexcept { return owned_; }

private:
    int fd_;
    bool owned_;
};

// open(2) for a name of any length: one longer than PATH_MAX is opened a
// folder at a time from where it starts. O_CLOEXEC is added; -1 and errno
// as open(2) gives them.
int OpenFile(const std::string& name, int flags) noexcept;

} // namespace ravelin
