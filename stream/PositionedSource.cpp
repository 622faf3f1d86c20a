#include "PositionedSource.h"

#include <algorithm>
#include <cerrno>
#include <span>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace ravelin {
namespace {

// An archive's headers, read at positions counted from where the archive
// starts in the file (base); its members' data is passed over without
// reading.
class TPositionedArchiveInput final : public TArchiveInput {
public:
    TPositionedArchiveInput(int fd, std::int64_t base, std::int64_t end) noexcept
        : fd_(fd), base_(base), end_(end)
    {
    }

    std::size_t Read(std::span<std::uint8_t> into) override
    {
        const TFetched read = ReadFully(fd_, base_ + at_, into);
        at_ += static_cast<std::int64_t>(read.Done);
        error_ = read.Error;
        return read.Done;
    }
    std::int64_t Skip(std::int64_t count) override
    {
        const std::int64_t skipped = std::clamp<std::int64_t>(end_ - at_, 0, count);
        at_ += skipped;
        return skipped;
    }
    bool Interrupted() const override { return error_ != 0; }
    int Error() const noexcept { return error_; }

private:
    int fd_;
    std::int64_t base_;
    std::int64_t end_;
    std::int64_t at_ = 0;
    int error_ = 0;
};

} // namespace

TPositionedSource::TPositionedSource(TFileDescriptor fd, std::int64_t base, std::int64_t length,
                                     TSourceWait* wait) noexcept
    : fd_(std::move(fd)), base_(base), length_(length), fileHigh_(base + length), wait_(wait)
{
    if (wait_)
        keepWaiting_ = [this] { return wait_->KeepWaiting(*this, tableIndex_); };
}

std::unique_ptr<TPositionedSource> TPositionedSource::OpenArchive(TFileDescriptor fd,
                                                                  std::int64_t base,
                                                                  std::int64_t length,
                                                                  TSourceWait* wait)
{
    const int descriptor = fd.Get();
    auto source = std::make_unique<TPositionedSource>(std::move(fd), base, 0, wait);
    source->fileHigh_ = base + length;
    TArchiveContents contents;
    TStreamMap map;
    TArchiveScanner scanner(contents, [&] { return !wait || wait->KeepWaiting(*source, 0); });
    TPositionedArchiveInput input(descriptor, base, length);
    std::int64_t position = 0;
    while (const auto part = scanner.NextPart(input, position)) {
        const std::int64_t held =
            std::clamp<std::int64_t>(length - part->FileOffset, 0, part->Size);
        map.Add(part->FileOffset, held);
        if (held < part->Size) {
            scanner.PartCut(*part, held);
            break;
        }
        input.Skip(part->Size);
        position += part->Size;
        scanner.SkipPadding(input, position, *part);
    }
    source->length_ = map.Length();
    source->archive_ = std::move(contents);
    source->map_ = std::move(map);
    // Where reading a header failed, the stream is not at its end: the read
    // that reaches that point reports the failure.
    source->headerError_ = input.Error();
    source->stopped_ = scanner.Stopped();
    return source;
}

// A read that cannot be made: before the run's first chunk, after a failed
// read, after a stop.
std::optional<TChunkRead> TPositionedSource::Refused(std::int64_t index) const noexcept
{
    const std::int64_t wanted = WantedOffset(index);
    if (index < 0)
        return ChunkRead(0, wanted);
    if (error_ != 0)
        return ChunkRead(0, wanted, error_);
    if (stopped_)
        return StoppedRead(0, wanted);
    return std::nullopt;
}

// At the end known so far, the file is asked again how long it is.
std::optional<TChunkRead::TShrink> TPositionedSource::AtTheEnd(std::int64_t wanted)
{
    if (!archive_ && wanted + ChunkBytes > length_)
        return Shrinking(std::nullopt);
    return std::nullopt;
}

TChunkRead TPositionedSource::Read(std::int64_t index, TChunk& chunk)
{
    if (const auto refused = Refused(index))
        return *refused;
    const std::int64_t wanted = WantedOffset(index);
    std::optional<TChunkRead::TShrink> shrank = AtTheEnd(wanted);
    // What the file is known to hold of the chunk.
    const std::int64_t expected = std::clamp<std::int64_t>(length_ - wanted, 0, ChunkBytes);
    TFetched read = ReadRepeated(index, chunk);
    CountRead(static_cast<std::int64_t>(read.Done));
    if (read.Error == 0 && headerError_ != 0 && read.Done < ChunkSize)
        read.Error = headerError_;
    error_ = read.Error;
    if (!shrank && read.Error == 0 && static_cast<std::int64_t>(read.Done) < expected)
        shrank = Shrinking(wanted + static_cast<std::int64_t>(read.Done));
    TChunkRead result = ChunkRead(read.Done, wanted, read.Error);
    result.Shrank = shrank;
    return result;
}

// A .ty file's length is asked again at the end known so far, as a
// recording still being written grows; an archive does not grow. Either may
// have been cut under the run: a size below the longest the file was seen
// to be says so, and is kept (shrink_) to be told at the chunk it cuts.
std::optional<TChunkRead::TShrink> TPositionedSource::Shrinking(std::optional<std::int64_t> readEnd)
{
    struct stat status {};
    if (::fstat(fd_.Get(), &status) != 0)
        return std::nullopt;
    const auto size = static_cast<std::int64_t>(status.st_size);
    const std::int64_t was = fileHigh_;
    fileHigh_ = std::max(fileHigh_, size);
    if (!archive_)
        length_ = std::max<std::int64_t>(0, size - base_);
    if (size >= was)
        return std::nullopt;
    // An archive's stream now ends where the file's bytes of it do, and
    // no later than where a read met the end; a cut of what follows the
    // stream (the archive's end, other members) takes nothing from it.
    if (archive_) {
        std::int64_t now = std::min(length_, map_.StreamBytesBefore(size - base_));
        if (readEnd)
            now = std::clamp<std::int64_t>(*readEnd, 0, now);
        if (now == length_ && !readEnd)
            return std::nullopt;
        length_ = now;
    }
    shrink_ = TChunkRead::TShrink{was, size, length_};
    return shrink_;
}

std::optional<std::array<TChunkRead, 2>>
TPositionedSource::ReadTwoWhole(std::int64_t index, TChunk& first, TChunk& second)
{
    const std::int64_t wanted = WantedOffset(index);
    // The end of a file still being written is left to Read, which asks
    // again how long the file is; so is a failure, which Read reports.
    if (index < 0 || error_ != 0 || stopped_ || wanted + 2 * ChunkBytes > length_)
        return std::nullopt;
    // In an archive, both must lie in one part.
    std::int64_t at = base_ + wanted;
    if (archive_) {
        const TStreamMap::TPiece& piece = map_.PieceAt(wanted);
        if (wanted < piece.StreamOffset ||
            wanted + 2 * ChunkBytes > piece.StreamOffset + piece.Length)
            return std::nullopt;
        at = base_ + map_.FileOffsetOf(wanted);
    }
    std::array<iovec, 2> into{iovec{first.data(), ChunkSize}, iovec{second.data(), ChunkSize}};
    ssize_t got = 0;
    do
        got =
            ::preadv(fd_.Get(), into.data(), static_cast<int>(into.size()), static_cast<off_t>(at));
    while (got < 0 && errno == EINTR);
    if (got < static_cast<ssize_t>(2 * ChunkSize))
        return std::nullopt;
    CountRead(got);
    return std::array<TChunkRead, 2>{ChunkRead(ChunkSize, wanted),
                                     ChunkRead(ChunkSize, wanted + ChunkBytes)};
}

std::optional<std::int64_t> TPositionedSource::ChunksHeld() const
{
    return (std::max<std::int64_t>(0, length_ - StartOffset()) + ChunkBytes - 1) / ChunkBytes;
}

// The last of the repeated reads that delivers anything is the one that
// decides the buffer. If it is the wanted chunk's read, or an earlier one
// because the wanted chunk lies past the end, it fills the start of the
// buffer and the whole chunk before it fills the rest.
TFetched TPositionedSource::ReadRepeated(std::int64_t index, TChunk& chunk) noexcept
{
    const std::int64_t at = StartOffset();
    if (at >= length_)
        return {};

    const std::int64_t last = std::min<std::int64_t>(index, (length_ - 1 - at) / ChunkBytes);
    const std::int64_t lastAt = at + ChunkBytes * last;
    const auto lastBytes = static_cast<std::size_t>(std::min(ChunkBytes, length_ - lastAt));

    std::span<std::uint8_t> buffer(chunk);
    const TFetched read = ReadStream(lastAt, buffer.first(lastBytes));
    const std::size_t delivered = last == index ? read.Done : 0;
    if (read.Error != 0)
        return {delivered, read.Error};
    if (last > 0 && read.Done < ChunkSize) {
        const TFetched before = ReadStream(
            lastAt - ChunkBytes + static_cast<std::int64_t>(read.Done), buffer.subspan(read.Done));
        if (before.Error != 0)
            return {delivered, before.Error};
    }
    return {delivered, 0};
}

TFetched TPositionedSource::ReadStream(std::int64_t at, std::span<std::uint8_t> into) noexcept
{
    if (!archive_)
        return ReadFully(fd_.Get(), base_ + at, into);
    // Piece by piece: a chunk may lie across two parts.
    TFetched fill;
    while (fill.Done < into.size()) {
        const std::int64_t from = at + static_cast<std::int64_t>(fill.Done);
        const TStreamMap::TPiece& piece = map_.PieceAt(from);
        const std::int64_t left = piece.StreamOffset + piece.Length - from;
        if (from < piece.StreamOffset || left <= 0)
            break;
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(into.size() - fill.Done)));
        const TFetched read =
            ReadFully(fd_.Get(), base_ + map_.FileOffsetOf(from), into.subspan(fill.Done, want));
        fill.Done += read.Done;
        fill.Error = read.Error;
        if (read.Error != 0 || read.Done < want)
            break;
    }
    return fill;
}

} // namespace ravelin
