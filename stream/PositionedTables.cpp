// A file read at positions, for a quick walk: each chunk's record table
// alone, its first page from the reads ahead (TTableReads), and what the
// file still holds of the chunk.
#include "PositionedSource.h"

#include <algorithm>
#include <array>
#include <span>

#include <fcntl.h>

namespace ravelin {

TChunkRead TPositionedSource::ReadTable(std::int64_t index, TChunk& chunk)
{
    if (const auto refused = Refused(index))
        return *refused;
    const std::int64_t wanted = WantedOffset(index);
    tableIndex_ = index;
    Tables();
    // At the last chunk known so far the file is asked again how long it is:
    // it may have grown, or been cut.
    if (wanted + ChunkBytes >= length_)
        Shrinking(std::nullopt);
    const auto expected =
        static_cast<std::size_t>(std::clamp<std::int64_t>(length_ - wanted, 0, ChunkBytes));
    const std::span<std::uint8_t> into(chunk);
    TTableFill fill = expected > 0 ? ReadTableBytes(index, into, expected) : TTableFill{};
    // A chunk is whole only where the file still holds the byte after it:
    // the next chunk's first page, read ahead, shows it.
    bool nextMissing = false;
    if (!fill.Stopped && fill.Error == 0 && !fill.EndedAt && expected == ChunkSize &&
        wanted + ChunkBytes < length_) {
        const std::optional<bool> missing = ChunkMissing(index + 1);
        fill.Stopped = !missing;
        nextMissing = missing.value_or(false);
    }
    if (fill.Stopped)
        return StoppedRead(0, wanted);
    CountRead(static_cast<std::int64_t>(fill.Loaded));

    // What the file holds of the chunk is known from its length, but for a
    // read that failed, or met an earlier end: then only what it brought.
    std::size_t delivered = expected;
    if (fill.Error == 0 && headerError_ != 0 && expected < ChunkSize)
        fill.Error = headerError_;
    else if (fill.Error != 0)
        delivered = fill.Loaded;
    else if (fill.EndedAt) {
        Shrinking(fill.EndedAt);
        delivered = static_cast<std::size_t>(*fill.EndedAt - wanted);
    } else if (nextMissing) {
        Shrinking(wanted + ChunkBytes);
        delivered =
            static_cast<std::size_t>(std::clamp<std::int64_t>(length_ - wanted, 0, ChunkBytes));
    }
    error_ = fill.Error;
    TChunkRead result = ChunkRead(delivered, wanted, fill.Error);
    // A shrink is told at the chunk the new end cuts or takes away.
    if (shrink_ && delivered < ChunkSize)
        result.Shrank = shrink_;
    // Of a chunk with records, only its table was meant to be read, and
    // only it is given: the payloads the first page holds are no more read
    // than the others. Nothing past what the file still holds is given.
    std::size_t loaded = fill.Loaded;
    if (loaded >= RecordTableOffset && RecorderRecordCount(into) != 0)
        loaded = std::min(loaded, TableBytes(into.first(loaded)));
    result.Loaded = std::min(loaded, delivered);
    return result;
}

// The first page from its read ahead, then as much more as judging the
// table takes: the rest of a table longer than the page, or, while every
// byte so far is zero, on to the chunk's end (a zero chunk costs its 131072
// bytes, any other chunk stops at its first non-zero byte).
TPositionedSource::TTableFill TPositionedSource::ReadTableBytes(std::int64_t index,
                                                                std::span<std::uint8_t> into,
                                                                std::size_t expected)
{
    const std::int64_t wanted = WantedOffset(index);
    const std::size_t page = std::min(TTableReads::PageBytes, expected);
    TTableFill fill;
    const auto readOn = [&](std::size_t count) {
        const TFetched more = ReadStream(wanted + static_cast<std::int64_t>(fill.Loaded),
                                         into.subspan(fill.Loaded, count));
        fill.Loaded += more.Done;
        fill.Error = more.Error;
        if (more.Error == 0 && more.Done < count)
            fill.EndedAt = wanted + static_cast<std::int64_t>(fill.Loaded);
        return more.Error == 0 && more.Done == count;
    };
    const auto taken = tables_->Take(index, into.first(page), keepWaiting_);
    if (taken && taken->Stopped) {
        fill.Stopped = true;
        return fill;
    }
    if (!taken) {
        if (!readOn(page))
            return fill;
    } else {
        fill.Loaded = std::min(taken->Read.Done, page);
        fill.Error = taken->Read.Error;
        if (fill.Error != 0)
            return fill;
        // A page asked for when the file was shorter: the rest of it now.
        if (taken->Read.Done == taken->Asked && fill.Loaded < page && !readOn(page - fill.Loaded))
            return fill;
        if (fill.Loaded < page) {
            fill.EndedAt = wanted + static_cast<std::int64_t>(fill.Loaded);
            return fill;
        }
    }
    if (fill.Loaded < RecordTableOffset)
        return fill;
    if (RecorderRecordCount(into) == 0) {
        constexpr std::size_t Step = 0x8000;
        const auto zero = [&](std::size_t from) {
            return std::all_of(into.begin() + static_cast<std::ptrdiff_t>(from),
                               into.begin() + static_cast<std::ptrdiff_t>(fill.Loaded),
                               [](std::uint8_t byte) { return byte == 0; });
        };
        for (std::size_t from = 0; fill.Loaded < expected && zero(from);) {
            from = fill.Loaded;
            if (!readOn(std::min(Step, expected - fill.Loaded)))
                break;
        }
    } else if (const std::size_t need = std::min(TableBytes(into.first(fill.Loaded)), expected);
               need > fill.Loaded) {
        readOn(need - fill.Loaded);
    }
    return fill;
}

std::optional<bool> TPositionedSource::ChunkMissing(std::int64_t next)
{
    if (const auto peeked = tables_->Peek(next, keepWaiting_)) {
        if (peeked->Stopped)
            return std::nullopt;
        return peeked->Read.Error == 0 && peeked->Read.Done == 0 && peeked->Asked > 0;
    }
    // Not read ahead (it lies across two of an archive's members): one byte
    // of it tells.
    std::array<std::uint8_t, 1> first{};
    const TFetched read = ReadStream(WantedOffset(next), first);
    return read.Error == 0 && read.Done == 0;
}

TTableReads& TPositionedSource::Tables()
{
    if (!tables_) {
        // Readahead would read the whole file for pages one in 32.
        ::posix_fadvise(fd_.Get(), 0, 0, POSIX_FADV_RANDOM);
        tables_ = std::make_unique<TTableReads>(
            fd_.Get(), MakePageFetch(fd_.Get(), tableDepth_, tableFetch_),
            [this](std::int64_t index) { return PageOf(index); });
    }
    return *tables_;
}

// A page across two of an archive's parts is read when it is wanted.
std::optional<TTableReads::TPlace> TPositionedSource::PageOf(std::int64_t index) const noexcept
{
    const std::int64_t wanted = WantedOffset(index);
    if (wanted >= length_)
        return std::nullopt;
    TTableReads::TPlace place;
    place.Length = static_cast<std::size_t>(std::min<std::int64_t>(
        static_cast<std::int64_t>(TTableReads::PageBytes), length_ - wanted));
    place.FileOffset = base_ + wanted;
    if (archive_) {
        const TStreamMap::TPiece& piece = map_.PieceAt(wanted);
        place.OnePiece =
            wanted >= piece.StreamOffset &&
            wanted + static_cast<std::int64_t>(place.Length) <= piece.StreamOffset + piece.Length;
        place.FileOffset = base_ + map_.FileOffsetOf(wanted);
    }
    return place;
}

} // namespace ravelin
