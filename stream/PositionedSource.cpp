#include "PositionedSource.h"

#include <algorithm>
#include <cerrno>
#include <span>

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace ravelin {
namespace {

// Fills `into` from file position `at` on, as far as the file goes, and
// returns the bytes delivered. An error counts as the end of the file, as
// the reads' results are not otherwise examined; a read a signal interrupted
// is tried again.
std::size_t ReadAt(int fd, std::int64_t at, std::span<std::uint8_t> into) noexcept
{
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got = ::pread(fd, into.data() + done, into.size() - done,
                                    static_cast<off_t>(at + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace

TChunkRead TPositionedSource::Read(std::int64_t index, TChunk& chunk)
{
    const std::int64_t wanted = WantedOffset(index);
    if (index < 0)
        return {0, wanted};
    if (struct stat status{}; wanted + ChunkBytes > length_ && ::fstat(fd_.Get(), &status) == 0)
        length_ = std::max<std::int64_t>(0, static_cast<std::int64_t>(status.st_size) - base_);
    const std::size_t delivered = ReadRepeated(index, chunk);
    CountRead(static_cast<std::int64_t>(delivered));
    return {delivered, wanted};
}

std::optional<std::array<TChunkRead, 2>>
TPositionedSource::ReadTwoWhole(std::int64_t index, TChunk& first, TChunk& second)
{
    const std::int64_t wanted = WantedOffset(index);
    // The end of a file still being written is left to Read, which asks
    // again how long the file is.
    if (index < 0 || wanted + 2 * ChunkBytes > length_)
        return std::nullopt;
    std::array<iovec, 2> into{iovec{first.data(), ChunkSize}, iovec{second.data(), ChunkSize}};
    ssize_t got = 0;
    do
        got = ::preadv(fd_.Get(), into.data(), static_cast<int>(into.size()),
                       static_cast<off_t>(base_ + wanted));
    while (got < 0 && errno == EINTR);
    if (got < static_cast<ssize_t>(2 * ChunkSize))
        return std::nullopt;
    CountRead(got);
    return std::array<TChunkRead, 2>{TChunkRead{ChunkSize, wanted},
                                     TChunkRead{ChunkSize, wanted + ChunkBytes}};
}

std::optional<std::int64_t> TPositionedSource::ChunksHeld() const
{
    return (std::max<std::int64_t>(0, length_ - StartOffset()) + ChunkBytes - 1) / ChunkBytes;
}

// The last of the repeated reads that delivers anything is the one that
// decides the buffer. If it is the wanted chunk's read, or an earlier one
// because the wanted chunk lies past the end, it fills the start of the
// buffer and the whole chunk before it fills the rest.
std::size_t TPositionedSource::ReadRepeated(std::int64_t index, TChunk& chunk) noexcept
{
    const std::int64_t at = StartOffset();
    if (at >= length_)
        return 0;

    const std::int64_t last = std::min<std::int64_t>(index, (length_ - 1 - at) / ChunkBytes);
    const std::int64_t lastAt = at + ChunkBytes * last;
    const auto lastBytes = static_cast<std::size_t>(std::min(ChunkBytes, length_ - lastAt));

    std::span<std::uint8_t> buffer(chunk);
    const std::size_t delivered = ReadAt(fd_.Get(), base_ + lastAt, buffer.first(lastBytes));
    if (last > 0 && delivered < ChunkSize)
        ReadAt(fd_.Get(), base_ + lastAt - ChunkBytes + static_cast<std::int64_t>(delivered),
               buffer.subspan(delivered));
    return last == index ? delivered : 0;
}

} // namespace ravelin
