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
        const TFill read = ReadFully(fd_, base_ + at_, into);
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

std::unique_ptr<TPositionedSource> TPositionedSource::OpenArchive(TFileDescriptor fd,
                                                                  std::int64_t base,
                                                                  std::int64_t length,
                                                                  TSourceWait* wait)
{
    const int descriptor = fd.Get();
    auto source = std::make_unique<TPositionedSource>(std::move(fd), base, 0);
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
        return Shrinking(-1);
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
    TFill read = ReadRepeated(index, chunk);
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

TChunkRead TPositionedSource::ReadTable(std::int64_t index, TChunk& chunk)
{
    if (const auto refused = Refused(index))
        return *refused;
    const std::int64_t wanted = WantedOffset(index);
    if (!fetch_) {
        // Readahead would read the whole file for pages one in 32.
        ::posix_fadvise(fd_.Get(), 0, 0, POSIX_FADV_RANDOM);
        pages_.resize(std::max<std::size_t>(tableDepth_, 1));
        fetch_ = MakePageFetch(fd_.Get(), pages_.size(), tableFetch_);
        queued_ = index;
    }
    std::optional<TChunkRead::TShrink> shrank = AtTheEnd(wanted);
    const auto expected =
        static_cast<std::size_t>(std::clamp<std::int64_t>(length_ - wanted, 0, ChunkBytes));
    const std::size_t page = std::min(TablePage, expected);

    const std::span<std::uint8_t> into(chunk);
    TFill read = TakeFirstPage(index, wanted, into.first(page));
    std::size_t loaded = read.Done;
    if (read.Error == 0 && loaded == page && loaded >= RecordTableOffset) {
        if (RecorderRecordCount(into) == 0) {
            // Read on while every byte so far is zero: a zero chunk costs
            // its 131072 bytes, any other chunk stops at its first non-zero
            // byte.
            constexpr std::size_t Step = 0x8000;
            const auto zero = [&](std::size_t from) {
                return std::all_of(into.begin() + static_cast<std::ptrdiff_t>(from),
                                   into.begin() + static_cast<std::ptrdiff_t>(loaded),
                                   [](std::uint8_t byte) { return byte == 0; });
            };
            for (std::size_t from = 0; read.Error == 0 && loaded < expected && zero(from);) {
                from = loaded;
                const std::size_t step = std::min(Step, expected - loaded);
                const TFill more = ReadStream(wanted + static_cast<std::int64_t>(loaded),
                                              into.subspan(loaded, step));
                loaded += more.Done;
                read.Error = more.Error;
                if (more.Done < step)
                    break;
            }
        } else if (const std::size_t need = std::min(TableBytes(into.first(loaded)), expected);
                   need > loaded) {
            const TFill more = ReadStream(wanted + static_cast<std::int64_t>(loaded),
                                          into.subspan(loaded, need - loaded));
            loaded += more.Done;
            read.Error = more.Error;
        }
    }
    CountRead(static_cast<std::int64_t>(loaded));
    if (read.Error == 0 && headerError_ != 0 && loaded < page)
        read.Error = headerError_;
    error_ = read.Error;
    if (!shrank && read.Error == 0 && loaded < page)
        shrank = Shrinking(wanted + static_cast<std::int64_t>(loaded));
    // What the file holds of the chunk is known from its length; a read that
    // failed or met an earlier end delivered only what it brought.
    TChunkRead result =
        ChunkRead(read.Error != 0 || shrank ? loaded : expected, wanted, read.Error);
    result.Shrank = shrank;
    // Of a chunk with records, only its table was meant to be read, and
    // only it is given: the payloads the first page holds are no more read
    // than the others.
    result.Loaded = loaded >= RecordTableOffset && RecorderRecordCount(into) != 0
                        ? std::min(loaded, TableBytes(into.first(loaded)))
                        : loaded;
    return result;
}

void TPositionedSource::QueueTables(std::int64_t end)
{
    for (; queued_ < end; ++queued_) {
        const std::int64_t wanted = WantedOffset(queued_);
        if (wanted >= length_)
            return;
        TTablePage& page = pages_[static_cast<std::size_t>(queued_) % pages_.size()];
        page.Index = queued_;
        page.Length = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(TablePage), length_ - wanted));
        // A page across two of an archive's parts is read when it is wanted.
        std::int64_t at = base_ + wanted;
        if (archive_) {
            const TStreamMap::TPiece& piece = map_.PieceAt(wanted);
            page.InFlight =
                wanted >= piece.StreamOffset && wanted + static_cast<std::int64_t>(page.Length) <=
                                                    piece.StreamOffset + piece.Length;
            at = base_ + map_.FileOffsetOf(wanted);
        } else {
            page.InFlight = true;
        }
        if (page.InFlight)
            fetch_->Start(static_cast<std::size_t>(queued_) % pages_.size(), at,
                          std::span(page.Bytes).first(page.Length));
    }
}

TFill TPositionedSource::TakeFirstPage(std::int64_t index, std::int64_t wanted,
                                       std::span<std::uint8_t> into)
{
    // The walk asks for its chunks in turn; any other order starts afresh.
    if (index < queued_ - static_cast<std::int64_t>(pages_.size()) || index > queued_) {
        DrainTables();
        queued_ = index;
    }
    // Refilled once half the pages are taken, so that one system call hands
    // the kernel many reads: of a file in the page cache, each takes less
    // time than the call.
    const auto depth = static_cast<std::int64_t>(pages_.size());
    if (queued_ - index <= depth / 2)
        QueueTables(index + depth);
    TTablePage& page = pages_[static_cast<std::size_t>(index) % pages_.size()];
    if (page.Index != index || page.Length < into.size())
        return ReadStream(wanted, into);
    page.Index = -1;
    if (!page.InFlight)
        return ReadStream(wanted, into);
    page.InFlight = false;
    TFill read = fetch_->Finish(static_cast<std::size_t>(index) % pages_.size());
    read.Done = std::min(read.Done, into.size());
    std::copy_n(page.Bytes.begin(), read.Done, into.begin());
    return read;
}

// Takes every read still in flight, so that its slot can be reused.
void TPositionedSource::DrainTables()
{
    for (std::size_t slot = 0; slot < pages_.size(); ++slot) {
        if (pages_[slot].InFlight)
            fetch_->Finish(slot);
        pages_[slot].InFlight = false;
        pages_[slot].Index = -1;
    }
}

// A .ty file's length is asked again at the end known so far, as a
// recording still being written grows; an archive does not grow. Either may
// have been cut under the run: a size below the longest the file was seen
// to be says so. streamEnd: where a read that ended early stopped.
std::optional<TChunkRead::TShrink> TPositionedSource::Shrinking(std::int64_t streamEnd)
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
    // An archive's stream now ends where its read did.
    if (archive_)
        length_ = std::clamp<std::int64_t>(streamEnd, 0, length_);
    return TChunkRead::TShrink{was, size, length_};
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
TFill TPositionedSource::ReadRepeated(std::int64_t index, TChunk& chunk) noexcept
{
    const std::int64_t at = StartOffset();
    if (at >= length_)
        return {};

    const std::int64_t last = std::min<std::int64_t>(index, (length_ - 1 - at) / ChunkBytes);
    const std::int64_t lastAt = at + ChunkBytes * last;
    const auto lastBytes = static_cast<std::size_t>(std::min(ChunkBytes, length_ - lastAt));

    std::span<std::uint8_t> buffer(chunk);
    const TFill read = ReadStream(lastAt, buffer.first(lastBytes));
    const std::size_t delivered = last == index ? read.Done : 0;
    if (read.Error != 0)
        return {delivered, read.Error};
    if (last > 0 && read.Done < ChunkSize) {
        const TFill before = ReadStream(lastAt - ChunkBytes + static_cast<std::int64_t>(read.Done),
                                        buffer.subspan(read.Done));
        if (before.Error != 0)
            return {delivered, before.Error};
    }
    return {delivered, 0};
}

TFill TPositionedSource::ReadStream(std::int64_t at, std::span<std::uint8_t> into) noexcept
{
    if (!archive_)
        return ReadFully(fd_.Get(), base_ + at, into);
    // Piece by piece: a chunk may lie across two parts.
    TFill fill;
    while (fill.Done < into.size()) {
        const std::int64_t from = at + static_cast<std::int64_t>(fill.Done);
        const TStreamMap::TPiece& piece = map_.PieceAt(from);
        const std::int64_t left = piece.StreamOffset + piece.Length - from;
        if (from < piece.StreamOffset || left <= 0)
            break;
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(into.size() - fill.Done)));
        const TFill read =
            ReadFully(fd_.Get(), base_ + map_.FileOffsetOf(from), into.subspan(fill.Done, want));
        fill.Done += read.Done;
        fill.Error = read.Error;
        if (read.Error != 0 || read.Done < want)
            break;
    }
    return fill;
}

} // namespace ravelin
