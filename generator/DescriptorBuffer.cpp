/*
 * Collects output in a 64 KiB block and hands it to WriteAll when the block fills, on sync, before
 * a seek and on Finish. error_ keeps the first failure. After that, sync writes nothing and seeks
 * fail.
 */
#include "DescriptorBuffer.h"

#include "base/WriteAll.h"

#include <cerrno>
#include <cstddef>
#include <string_view>

#include <unistd.h>

namespace ravelin {

// base_ is the descriptor's offset at construction. seekpos adds positions to it, so position 0 is
// where the descriptor stood then.
TDescriptorBuffer::TDescriptorBuffer(int fd) : fd_(fd), base_(::lseek(fd, 0, SEEK_CUR))
{
    setp(block_.data(), block_.data() + block_.size());
}

int TDescriptorBuffer::Finish()
{
    sync();
    return error_;
}

TDescriptorBuffer::int_type TDescriptorBuffer::overflow(int_type c)
{
    if (sync() != 0)
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

int TDescriptorBuffer::sync()
{
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    if (error_ == 0 && !pending.empty())
        error_ = WriteAll(fd_, pending);
    // The put area is reset even after a failure, so bytes put after an error are dropped.
    setp(block_.data(), block_.data() + block_.size());
    return error_ == 0 ? 0 : -1;
}

TDescriptorBuffer::pos_type TDescriptorBuffer::seekpos(pos_type position, std::ios_base::openmode)
{
    if (sync() != 0)
        return pos_type(off_type(-1));
    // The pending block is flushed first so its bytes land at the old position.
    if (::lseek(fd_, base_ + static_cast<off_t>(position), SEEK_SET) < 0) {
        error_ = errno;
        return pos_type(off_type(-1));
    }
    return position;
}

} // namespace ravelin
