#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ravelin {

// A stream is a plain run of 128 KiB chunks; chunk k occupies file bytes
// 131072*k .. 131072*(k+1)-1. There is no file header.
//
//   offset   size     content
//   0        2        record count N, little-endian
//   2        2        shown raw in the first-bytes summary; with bit 7 of
//                     byte 3 set, 0x8000 | the index of the record that starts
//                     the MPEG sequence header, or FF FF for none
//   4        16*N     record table: N record headers in stream order
//   4+16*N   rest     payloads of the audio and video records, back to back
//
// The chunk is always read as four quarters of 32 KiB.
inline constexpr std::size_t ChunkSize = 0x20000;
inline constexpr std::size_t QuarterSize = 0x8000;
inline constexpr std::size_t QuartersPerChunk = ChunkSize / QuarterSize;
inline constexpr std::size_t RecordTableOffset = 4;
inline constexpr std::size_t RecordHeaderSize = 16;

// 4 + 16 * 8191 = 131060: the largest record table that fits in a chunk.
inline constexpr std::size_t MaxRecordCount = (ChunkSize - RecordTableOffset) / RecordHeaderSize;

// Lives on the heap: 128 KiB is too much for a stack frame.
using TChunk = std::array<std::uint8_t, ChunkSize>;

// A chunk that a run reads into, page-aligned. The kernel copies a file's
// bytes into a buffer that is not 32-byte aligned several times slower on
// some processors: on this project's machines a bare read loop over 256 MiB
// took 30 ms into a page-aligned buffer and 133 ms into one 16 bytes past a
// page, which is where a plain heap block of this size begins.
struct alignas(4096) TChunkBuffer {
    TChunk Bytes{}; // zero-filled, so a partial first chunk holds no stray memory
};

// These read a chunk's first 4 bytes, which `chunk` must hold: a whole
// chunk, or its start.

// N = byte 0 + 256 * byte 1: the count as the listing reads it, always.
constexpr std::uint32_t RecordCount(std::span<const std::uint8_t> chunk) noexcept
{
    return chunk[0] | (std::uint32_t{chunk[1]} << 8);
}

// How the recorder wrote the count: bytes 0-1 when bit 7 of byte 3 is set;
// byte 0 alone when it is clear, as the first recorder software did, byte 1
// then naming the record that starts the sequence header.
constexpr bool HasSixteenBitCount(std::span<const std::uint8_t> chunk) noexcept
{
    return (chunk[3] & 0x80) != 0;
}

constexpr std::uint32_t RecorderRecordCount(std::span<const std::uint8_t> chunk) noexcept
{
    return HasSixteenBitCount(chunk) ? RecordCount(chunk) : chunk[0];
}

// With a 16-bit count, bytes 2-3: 0x8000 | the sequence header's record, or
// FF FF for none.
inline constexpr std::uint32_t NoSequenceRecord = 0xFFFF;
constexpr std::uint32_t SequenceRecordTag(const TChunk& chunk) noexcept
{
    return chunk[2] | (std::uint32_t{chunk[3]} << 8);
}

// Where record header `index` starts in its chunk.
constexpr std::size_t RecordHeaderOffset(std::size_t index) noexcept
{
    return RecordTableOffset + RecordHeaderSize * index;
}

// Where the payload of the first audio or video record begins: directly
// behind the table.
constexpr std::int64_t FirstPayloadOffset(std::uint32_t recordCount) noexcept
{
    return static_cast<std::int64_t>(RecordHeaderOffset(recordCount));
}

// Chunk positions in the stream: chunk k starts at 131072 * k. In a .ty
// file these are its file positions; where a .tmf archive holds a stream,
// TChunkPlace (stream/StreamMap.h) finds them in the archive.
inline constexpr auto ChunkBytes = static_cast<std::int64_t>(ChunkSize);

constexpr std::int64_t ChunkStreamOffset(std::int64_t chunkNumber) noexcept
{
    return chunkNumber * ChunkBytes;
}

constexpr std::int64_t ChunkNumberAt(std::int64_t streamOffset) noexcept
{
    return streamOffset / ChunkBytes;
}

// How many records of the table can be listed: none when the count is more
// than a chunk can hold, and in a partial last chunk only those whose whole
// header lies in the bytes the file delivered.
constexpr std::size_t ListableRecords(std::uint32_t recordCount, std::size_t delivered) noexcept
{
    if (recordCount > MaxRecordCount || delivered < RecordTableOffset)
        return 0;
    const std::size_t fitting = (delivered - RecordTableOffset) / RecordHeaderSize;
    return recordCount < fitting ? recordCount : fitting;
}

// The bytes from a chunk's start that judging its record table takes, once
// its first four are known: its record table for a count the chunk can hold
// (bytes 0-3 alone for one it cannot), and 8 for a master chunk, whose bytes
// 4-7 tell the Series 3 layout. A count of 0 is the one exception: whether
// the chunk is all zeros takes every byte up to the first that is not one.
inline constexpr std::size_t MasterChunkBytes = 8;
constexpr std::size_t TableBytes(std::span<const std::uint8_t> chunk) noexcept
{
    if (chunk.size() < RecordTableOffset)
        return chunk.size();
    const std::uint32_t count = RecorderRecordCount(chunk);
    if (count > MaxRecordCount)
        return std::max(RecordTableOffset, MasterChunkBytes);
    return std::max(RecordHeaderOffset(count), MasterChunkBytes);
}

// The first bytes of a master chunk, which opens every 512 MiB part of a
// recording (every 4096 chunks): F5 46 7A BD.
inline constexpr std::array<std::uint8_t, 4> MasterChunkSignature{0xF5, 0x46, 0x7A, 0xBD};
inline constexpr std::int64_t MasterChunkInterval = 4096;

// A master chunk's bytes 4-7, big-endian: 2 in the record-table layout; 3 or
// more opens a Series 3 stream, whose chunks hold transport-stream fragments
// and no record tables.
constexpr std::uint32_t MasterChunkVersion(const TChunk& chunk) noexcept
{
    return std::uint32_t{chunk[4]} << 24 | std::uint32_t{chunk[5]} << 16 |
           std::uint32_t{chunk[6]} << 8 | chunk[7];
}
inline constexpr std::uint32_t Series3MasterVersion = 3;

} // namespace ravelin
