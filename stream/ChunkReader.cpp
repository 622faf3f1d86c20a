#include "ChunkReader.h"

#include "base/IntegerText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace ravelin {
namespace {

// Fills `into` as far as the file goes and returns the bytes delivered;
// readSome(rest, done) makes one system call. Errors count as the end of the
// file, as the reads' results are not otherwise examined; a read a signal
// interrupted is tried again.
template <typename TReadSome>
std::size_t Fill(std::span<std::uint8_t> into, TReadSome readSome) noexcept
{
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got = readSome(into.subspan(done), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t ReadAt(int fd, std::int64_t at, std::span<std::uint8_t> into) noexcept
{
    return Fill(into, [fd, at](std::span<std::uint8_t> rest, std::size_t done) {
        return ::pread(fd, rest.data(), rest.size(),
                       static_cast<off_t>(at + static_cast<std::int64_t>(done)));
    });
}

} // namespace

TStreamReader::~TStreamReader()
{
    if (fd_ >= 0 && owned_)
        ::close(fd_);
}

void TMessageSink::ShowOpenFailure(std::string_view fileName, std::string_view)
{
    ShowMessage(std::string(OpenFailurePrefix) + std::string(fileName), OpenFailureCaption);
}

bool TStreamReader::Open(std::string_view fileName, TMessageSink& messages)
{
    const std::string name(fileName);
    int fd = -1;
    // A name with a NUL byte in it cannot name a file.
    errno = EINVAL;
    // With a hook the open never waits: a FIFO without a writer would
    // otherwise block here, where nothing can end the wait.
    if (name.find('\0') == std::string::npos)
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | (progress_ ? O_NONBLOCK : 0));
    return Take(fd, true, name, messages);
}

bool TStreamReader::Adopt(int fd, std::string_view name, TMessageSink& messages)
{
    return Take(fd, false, std::string(name), messages);
}

bool TStreamReader::Take(int fd, bool owned, const std::string& name, TMessageSink& messages)
{
    struct stat status {};
    // A directory opens on Linux, but only its reads fail: it is not a stream.
    if (fd < 0 || ::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int error = fd >= 0 && S_ISDIR(status.st_mode) ? EISDIR : errno;
        if (fd >= 0 && owned)
            ::close(fd);
        messages.ShowOpenFailure(name, std::strerror(error));
        return false;
    }
    fd_ = fd;
    owned_ = owned;
    // Only pipes, FIFOs and devices are waited on by the reader itself.
    if (owned && progress_ && S_ISREG(status.st_mode))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Some files say they are empty and still hold data (/proc/self/maps,
    // some FUSE files): they are read as a stream, to their real end.
    regular_ = S_ISREG(status.st_mode) && status.st_size > 0;
    if (regular_) {
        // A descriptor handed over may stand anywhere in its file; one this
        // reader opened stands at 0.
        const off_t at = owned ? 0 : ::lseek(fd, 0, SEEK_CUR);
        base_ = at > 0 ? static_cast<std::int64_t>(at) : 0;
        length_ = std::max<std::int64_t>(0, static_cast<std::int64_t>(status.st_size) - base_);
    }
    return true;
}

void TStreamReader::Start(std::string_view offsetText)
{
    const std::int32_t offset = StrToInt(offsetText);
    start_ = offset > 0 ? static_cast<std::int64_t>(offset) * ChunkBytes : 0;
}

TChunkRead TStreamReader::Read(std::int64_t index, TChunk& chunk)
{
    const std::int64_t wanted = start_ + ChunkBytes * index;
    if (fd_ < 0 || index < 0)
        return {0, wanted};
    if (regular_) {
        // A recording still being written grows: at the end known so far,
        // ask again how long it is.
        if (struct stat status{}; wanted + ChunkBytes > length_ && ::fstat(fd_, &status) == 0)
            length_ = std::max<std::int64_t>(0, static_cast<std::int64_t>(status.st_size) - base_);
        const std::size_t delivered = ReadRegular(start_, index, chunk);
        bytesRead_ += static_cast<std::int64_t>(delivered);
        return {delivered, wanted};
    }
    const std::size_t delivered = ReadSequential(index, chunk);
    return {delivered, wanted, stopped_};
}

std::optional<std::array<TChunkRead, 2>> TStreamReader::ReadTwoWhole(std::int64_t index,
                                                                     TChunk& first, TChunk& second)
{
    const std::int64_t wanted = start_ + ChunkBytes * index;
    // The end of a file still being written is left to Read, which asks
    // again how long the file is; and a run's last chunk is read alone.
    if (fd_ < 0 || index < 0 || !regular_ || wanted + 2 * ChunkBytes > length_ ||
        (chunksAsked_ && index + 1 >= *chunksAsked_))
        return std::nullopt;
    std::array<iovec, 2> into{iovec{first.data(), ChunkSize}, iovec{second.data(), ChunkSize}};
    ssize_t got = 0;
    do
        got = ::preadv(fd_, into.data(), static_cast<int>(into.size()),
                       static_cast<off_t>(base_ + wanted));
    while (got < 0 && errno == EINTR);
    if (got < static_cast<ssize_t>(2 * ChunkSize))
        return std::nullopt;
    bytesRead_ += got;
    return std::array<TChunkRead, 2>{TChunkRead{ChunkSize, wanted},
                                     TChunkRead{ChunkSize, wanted + ChunkBytes}};
}

TRunProgressFacts TStreamReader::Progress(std::int64_t chunksDone) const
{
    TRunProgressFacts facts{chunksDone, chunksAsked_, bytesRead_, std::nullopt};
    if (regular_)
        facts.ChunksHeld =
            (std::max<std::int64_t>(0, length_ - start_) + ChunkBytes - 1) / ChunkBytes;
    return facts;
}

// The last of the repeated reads that delivers anything is the one that
// decides the buffer. If it is the wanted chunk's read, or an earlier one
// because the wanted chunk lies past the end, it fills the start of the
// buffer and the whole chunk before it fills the rest.
std::size_t TStreamReader::ReadRegular(std::int64_t at, std::int64_t index, TChunk& chunk) noexcept
{
    if (at >= length_)
        return 0;

    const std::int64_t last = std::min<std::int64_t>(index, (length_ - 1 - at) / ChunkBytes);
    const std::int64_t lastAt = at + ChunkBytes * last;
    const auto lastBytes = static_cast<std::size_t>(std::min(ChunkBytes, length_ - lastAt));

    std::span<std::uint8_t> buffer(chunk);
    const std::size_t delivered = ReadAt(fd_, base_ + lastAt, buffer.first(lastBytes));
    if (last > 0 && delivered < ChunkSize)
        ReadAt(fd_, base_ + lastAt - ChunkBytes + static_cast<std::int64_t>(delivered),
               buffer.subspan(delivered));
    return last == index ? delivered : 0;
}

std::size_t TStreamReader::ReadSequential(std::int64_t index, TChunk& chunk)
{
    if (!skipped_) {
        skipped_ = true;
        // A device that seeks (a disk, /dev/zero) skips at once; a pipe skips
        // by reading, into a scratch buffer, so the run's buffer keeps what it
        // held.
        const bool seeked = start_ == 0 || ::lseek(fd_, static_cast<off_t>(start_), SEEK_CUR) >= 0;
        const auto scratch = seeked ? nullptr : std::make_unique<TChunk>();
        for (std::int64_t left = seeked ? 0 : start_; left > 0 && !ended_ && !stopped_;) {
            const auto want = static_cast<std::size_t>(std::min(left, ChunkBytes));
            const std::size_t got = ReadOn(std::span(*scratch).first(want), 0);
            ended_ = got == 0 && !stopped_;
            left -= static_cast<std::int64_t>(got);
        }
    }

    std::size_t delivered = 0;
    std::int64_t pass = -1;
    while (!ended_ && !stopped_ && passes_ <= index) {
        pass = passes_++;
        delivered = 0;
        for (std::size_t quarter = 0; quarter < QuartersPerChunk && !ended_ && !stopped_;
             ++quarter) {
            const std::size_t got =
                ReadOn(std::span(chunk).subspan(quarter * QuarterSize, QuarterSize), pass);
            delivered += got;
            ended_ = got < QuarterSize && !stopped_;
        }
    }
    // When the end came before the wanted pass, nothing of the wanted chunk
    // arrived.
    return pass == index ? delivered : 0;
}

// Reads on in order until `into` is full or the stream ends. Errors count as
// the end, as for a regular file; a read a signal interrupted is tried again,
// after asking the hook when there is one.
std::size_t TStreamReader::ReadOn(std::span<std::uint8_t> into, std::int64_t chunksDone)
{
    std::size_t done = 0;
    while (done < into.size()) {
        if (progress_ && !AwaitData(chunksDone)) {
            stopped_ = true;
            break;
        }
        const std::span<std::uint8_t> rest = into.subspan(done);
        const ssize_t got = ::read(fd_, rest.data(), rest.size());
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            bytesRead_ += got;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // A descriptor that does not wait has nothing yet: with a hook the
        // next turn waits in slices, without one it waits here.
        if (got < 0 && errno == EAGAIN) {
            if (!progress_) {
                pollfd wait{fd_, POLLIN, 0};
                ::poll(&wait, 1, -1);
            }
            continue;
        }
        break;
    }
    return done;
}

// Waits until the descriptor has data or its end, in slices of 100 ms, asking
// the hook before each: a signal that came just before the wait began must
// still end it. A FIFO that no writer has opened yet shows neither, so it is
// waited on like an empty pipe. False when the hook ended the run.
bool TStreamReader::AwaitData(std::int64_t chunksDone)
{
    constexpr int SliceMs = 100;
    while (progress_->KeepGoing(Progress(chunksDone))) {
        pollfd wait{fd_, POLLIN, 0};
        const int ready = ::poll(&wait, 1, SliceMs);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return true;
    }
    return false;
}

} // namespace ravelin
