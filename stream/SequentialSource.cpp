#include "SequentialSource.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <memory>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin {

// An archive while it is read: the scanner of its headers, where the file
// stands, and the part whose data is the stream's next bytes.
class TSequentialSource::TArchiveReading final : public TArchiveInput {
public:
    TArchiveReading(TSequentialSource& source, TArchiveContents& contents) noexcept
        : Scanner(contents), source_(source)
    {
    }

    std::size_t Read(std::span<std::uint8_t> into) override { return source_.ReadRaw(into, Pass); }
    std::int64_t Skip(std::int64_t count) override
    {
        std::int64_t done = 0;
        while (done < count) {
            const auto want = static_cast<std::size_t>(
                std::min<std::int64_t>(count - done, static_cast<std::int64_t>(scratch_.size())));
            const std::size_t got = Read(std::span(scratch_).first(want));
            done += static_cast<std::int64_t>(got);
            if (got < want)
                break;
        }
        return done;
    }
    bool Interrupted() const override { return source_.stopped_ || source_.error_ != 0; }

    TArchiveScanner Scanner;
    std::int64_t Position = 0; // in the file, from where reading began
    std::optional<TArchiveMember> Part;
    std::int64_t PartLeft = 0; // of its data, the bytes not read yet
    std::int64_t Pass = 0;     // the run's chunks read whole so far
    bool Finished = false;     // the archive's end, damage, or a failure

private:
    TSequentialSource& source_;
    std::array<std::uint8_t, 16384> scratch_{};
};

TSequentialSource::TSequentialSource(TFileDescriptor fd, TSourceWait* wait)
    : fd_(std::move(fd)), wait_(wait)
{
}

TSequentialSource::~TSequentialSource() = default;

TChunkRead TSequentialSource::Read(std::int64_t index, TChunk& chunk)
{
    const std::int64_t wanted = WantedOffset(index);
    if (index < 0)
        return ChunkRead(0, wanted);
    if (!begun_) {
        Begin();
        SkipOffset();
    }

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
        if (ended_)
            streamLength_ =
                StartOffset() + ChunkBytes * pass + static_cast<std::int64_t>(delivered);
    }
    // When the end came before the wanted pass, nothing of the wanted chunk
    // arrived.
    TChunkRead read = ChunkRead(pass == index ? delivered : 0, wanted, error_);
    read.Stopped = stopped_;
    return read;
}

// The first 512 bytes tell a .tmf archive from a .ty. What the first reads
// bring is kept and handed on: a .ty's as its first bytes, an archive's
// beyond its first header as the headers' and parts' next bytes.
void TSequentialSource::Begin()
{
    begun_ = true;
    pending_.resize(QuarterSize);
    const std::size_t got = ReadFile(pending_, 0, TarBlockSize);
    pending_.resize(got);
    if (got >= TarBlockSize && OpensRecordingArchive(std::span(pending_).first(TarBlockSize))) {
        std::array<std::uint8_t, TarBlockSize> block{};
        std::copy_n(pending_.begin(), TarBlockSize, block.begin());
        pendingAt_ = TarBlockSize;
        archive_.emplace();
        reading_ = std::make_unique<TArchiveReading>(*this, *archive_);
        NextPart(block);
    }
}

// A device that seeks (a disk, /dev/zero) skips at once; a pipe skips by
// reading, into a scratch buffer, so the run's buffer keeps what it held,
// and so does an archive, whose parts' data is the stream. So does a regular
// file read as a stream, one that says it is empty: a seek past its end
// succeeds, and would pass for chunks it holds.
void TSequentialSource::SkipOffset()
{
    std::int64_t left = StartOffset();
    if (!archive_) {
        const auto held = static_cast<std::int64_t>(pending_.size() - pendingAt_);
        const std::int64_t taken = std::min(left, held);
        pendingAt_ += static_cast<std::size_t>(taken);
        left -= taken;
        struct stat status {};
        const bool regular = ::fstat(fd_.Get(), &status) == 0 && S_ISREG(status.st_mode);
        if (left > 0 && !regular && ::lseek(fd_.Get(), static_cast<off_t>(left), SEEK_CUR) >= 0)
            left = 0;
    }
    const auto scratch = left > 0 ? std::make_unique<TChunkBuffer>() : nullptr;
    while (left > 0 && Going()) {
        const auto want = static_cast<std::size_t>(std::min(left, ChunkBytes));
        const std::size_t got = ReadOn(std::span(scratch->Bytes).first(want), 0);
        ended_ = got == 0 && !stopped_ && error_ == 0;
        left -= static_cast<std::int64_t>(got);
    }
    if (ended_)
        streamLength_ = StartOffset() - left;
}

// Passes over the padding of the part read and reads headers on to the next
// part with data; false at the archive's end, at damage and where reading
// failed or was stopped.
bool TSequentialSource::NextPart(std::span<const std::uint8_t> firstBlock)
{
    TArchiveReading& reading = *reading_;
    if (reading.Finished)
        return false;
    if (reading.Part)
        reading.Scanner.SkipPadding(reading, reading.Position, *reading.Part);
    reading.Part = reading.Scanner.NextPart(reading, reading.Position, firstBlock);
    if (!reading.Part) {
        reading.Finished = true;
        return false;
    }
    map_.Add(reading.Part->FileOffset, reading.Part->Size);
    reading.PartLeft = reading.Part->Size;
    return true;
}

std::size_t TSequentialSource::ReadOn(std::span<std::uint8_t> into, std::int64_t chunksDone)
{
    if (!archive_)
        return ReadRaw(into, chunksDone);
    TArchiveReading& reading = *reading_;
    reading.Pass = chunksDone;
    std::size_t done = 0;
    while (done < into.size() && Going() && !reading.Finished) {
        if (reading.PartLeft == 0 && !NextPart({}))
            break;
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(
            reading.PartLeft, static_cast<std::int64_t>(into.size() - done)));
        const std::size_t got = ReadRaw(into.subspan(done, want), chunksDone);
        reading.Position += static_cast<std::int64_t>(got);
        reading.PartLeft -= static_cast<std::int64_t>(got);
        done += got;
        if (got < want) {
            if (!stopped_ && error_ == 0)
                reading.Scanner.PartCut(*reading.Part, reading.Part->Size - reading.PartLeft);
            reading.Finished = true;
        }
    }
    return done;
}

std::size_t TSequentialSource::ReadRaw(std::span<std::uint8_t> into, std::int64_t chunksDone)
{
    const std::size_t taken = std::min(into.size(), pending_.size() - pendingAt_);
    std::copy_n(pending_.begin() + static_cast<std::ptrdiff_t>(pendingAt_), taken, into.begin());
    pendingAt_ += taken;
    return taken == into.size() ? taken : taken + ReadFile(into.subspan(taken), chunksDone);
}

// Reads on in order until `into` holds `enough` bytes (all of it unless
// told), the stream ends or a read fails; a read a signal interrupted is
// tried again, after asking the wait when there is one.
std::size_t TSequentialSource::ReadFile(std::span<std::uint8_t> into, std::int64_t chunksDone,
                                        std::size_t enough)
{
    enough = std::min(enough, into.size());
    std::size_t done = 0;
    while (done < enough) {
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
