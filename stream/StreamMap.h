#pragma once

#include "stream/Chunk.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ravelin {

// Where a stream's bytes lie in its file. A .ty file holds its stream in one
// run; a .tmf archive holds it in one run for each .ty member, each behind
// its 512-byte tar header, so chunks are neither 128 KiB-aligned in the
// archive nor always in one piece of it.
class TStreamMap {
public:
    struct TPiece {
        std::int64_t StreamOffset = 0;
        std::int64_t FileOffset = 0;
        std::int64_t Length = 0;
    };

    // Pieces come in stream order, each where the last one ended; an empty
    // piece adds nothing.
    void Add(std::int64_t fileOffset, std::int64_t length)
    {
        if (length > 0)
            pieces_.push_back({Length(), fileOffset, length});
    }

    std::span<const TPiece> Pieces() const noexcept { return pieces_; }
    std::int64_t Length() const noexcept
    {
        return pieces_.empty() ? 0 : pieces_.back().StreamOffset + pieces_.back().Length;
    }

    // The file position of the stream's byte at streamOffset. Past the last
    // piece, positions go on from its end, as they would in a .ty file.
    std::int64_t FileOffsetOf(std::int64_t streamOffset) const noexcept
    {
        if (pieces_.empty())
            return streamOffset;
        const TPiece& piece = PieceAt(streamOffset);
        return piece.FileOffset + (streamOffset - piece.StreamOffset);
    }
    // How many of the stream's bytes lie before file position fileOffset:
    // where the stream ends once the file ends there.
    std::int64_t StreamBytesBefore(std::int64_t fileOffset) const noexcept
    {
        for (const TPiece& piece : pieces_)
            if (fileOffset < piece.FileOffset + piece.Length)
                return piece.StreamOffset +
                       std::max<std::int64_t>(0, fileOffset - piece.FileOffset);
        return Length();
    }
    // The piece that holds streamOffset: the last one for offsets past it,
    // the first for offsets before it. There must be a piece.
    const TPiece& PieceAt(std::int64_t streamOffset) const noexcept
    {
        const auto after =
            std::upper_bound(pieces_.begin(), pieces_.end(), streamOffset,
                             [](std::int64_t at, const TPiece& p) { return at < p.StreamOffset; });
        return after == pieces_.begin() ? pieces_.front() : *(after - 1);
    }

private:
    std::vector<TPiece> pieces_;
};

// A chunk of a stream: its number, counted from the stream's start, and
// where its bytes lie in the file. Without a map they lie as in a .ty file,
// chunk k from 131072 * k on. The map is its source's, valid while the run
// lasts: what outlives the run keeps the offsets, not the place.
struct TChunkPlace {
    std::int64_t Number = 0;
    const TStreamMap* Map = nullptr;

    // The file position of the chunk's byte at `inChunk` (which may lie past
    // the chunk, as a payload that overruns it does).
    std::int64_t FileOffsetAt(std::int64_t inChunk = 0) const noexcept
    {
        const std::int64_t streamOffset = ChunkStreamOffset(Number) + inChunk;
        return Map ? Map->FileOffsetOf(streamOffset) : streamOffset;
    }
    std::int64_t HeaderOffset(std::size_t index) const noexcept
    {
        return FileOffsetAt(static_cast<std::int64_t>(RecordHeaderOffset(index)));
    }
};

} // namespace ravelin
