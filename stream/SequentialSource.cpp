#include "SequentialSource.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include <poll.h>
#include <unistd.h>

namespace ravelin {

TChunkRead TSequentialSource::Read(std::int64_t index, TChunk& chunk)
{
    const std::int64_t wanted = WantedOffset(index);
    if (index < 0)
        return {0, wanted};
    if (!skipped_)
        SkipOffset();

    std::size_t delivered = 0;
    std::int64_t pass = -1;
    while (Going() && passes_ <= index) {
        pass = passes_++;
        delivered = 0;
        for (std::size_t quarter = 0; quarter < QuartersPerChunk && Going(); ++quarter) {
            const std::size_t got =
                ReadOn(std::span(chunk).subspan(quarter * QuarterSize, QuarterSize), pass);
            delivered += got;
            ended_ = got < QuarterSize && !stopped_ && error_ == 0;
        }
    }
    // When the end came before the wanted pass, nothing of the wanted chunk
    // arrived.
    return {pass == index ? delivered : 0, wanted, stopped_, error_};
}

// A device that seeks (a disk, /dev/zero) skips at once; a pipe skips by
// reading, into a scratch buffer, so the run's buffer keeps what it held.
void TSequentialSource::SkipOffset()
{
    skipped_ = true;
    const std::int64_t start = StartOffset();
    const bool seeked = start == 0 || ::lseek(fd_.Get(), static_cast<off_t>(start), SEEK_CUR) >= 0;
    const auto scratch = seeked ? nullptr : std::make_unique<TChunkBuffer>();
    for (std::int64_t left = seeked ? 0 : start; left > 0 && Going();) {
        const auto want = static_cast<std::size_t>(std::min(left, ChunkBytes));
        const std::size_t got = ReadOn(std::span(scratch->Bytes).first(want), 0);
        ended_ = got == 0 && !stopped_ && error_ == 0;
        left -= static_cast<std::int64_t>(got);
    }
}

// Reads on in order until `into` is full, the stream ends or a read fails; a
// read a signal interrupted is tried again, after asking the wait when there
// is one.
std::size_t TSequentialSource::ReadOn(std::span<std::uint8_t> into, std::int64_t chunksDone)
{
    std::size_t done = 0;
    while (done < into.size()) {
        if (wait_ && !AwaitData(chunksDone)) {
            stopped_ = true;
            break;
        }
        const std::span<std::uint8_t> rest = into.subspan(done);
        const ssize_t got = ::read(fd_.Get(), rest.data(), rest.size());
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            CountRead(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // A descriptor that does not wait has nothing yet: with a wait the
        // next turn waits in slices, without one it waits here.
        if (got < 0 && errno == EAGAIN) {
            if (!wait_) {
                pollfd ready{fd_.Get(), POLLIN, 0};
                ::poll(&ready, 1, -1);
            }
            continue;
        }
        if (got < 0)
            error_ = errno;
        break;
    }
    return done;
}

// Waits until the descriptor has data or its end, in slices of 100 ms, asking
// the wait before each: a signal that came just before the wait began must
// still end it. A FIFO that no writer has opened yet shows neither, so it is
// waited on like an empty pipe. False when the wait was ended.
bool TSequentialSource::AwaitData(std::int64_t chunksDone)
{
    constexpr int SliceMs = 100;
    while (wait_->KeepWaiting(*this, chunksDone)) {
        pollfd ready{fd_.Get(), POLLIN, 0};
        const int events = ::poll(&ready, 1, SliceMs);
        if (events > 0 || (events < 0 && errno != EINTR))
            return true;
    }
    return false;
}

} // namespace ravelin
