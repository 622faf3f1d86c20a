#pragma once

#include <array>
#include <streambuf>

#include <sys/types.h>

namespace ravelin {

// The stream's bytes to a descriptor, a block at a time; the first failed
// write is kept, with the system's reason, and nothing is written after it.
// The generator writes a master chunk after its part, where it seeks back to,
// so the descriptor must be seekable; positions count from where it stood.
class TDescriptorBuffer final : public std::streambuf {
public:
    explicit TDescriptorBuffer(int fd);

    // 0 once everything is written, else the error number of the failed write.
    int Finish();

protected:
    int_type overflow(int_type c) override;
    int sync() override;
    pos_type seekpos(pos_type position, std::ios_base::openmode) override;

private:
    int fd_;
    off_t base_;
    int error_ = 0;
    std::array<char, 1 << 16> block_{};
};

} // namespace ravelin
