#pragma once

// The stream generator's public face: realistic streams from options, and
// (AdversarialStreams.h) streams made to break a reader.

#include "generator/AdversarialStreams.h"
#include "generator/Random.h"
#include "stream/Chunk.h"
#include "stream/RecordHeader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <vector>

namespace ravelin {

// A record that carries two data bytes inline and has no payload, as caption
// records do: bit 7 of byte 0 set, the data bytes in the 16 bits below the
// top nibble of bytes 0-2. Its decoded size is 0x80000 | data0 << 8 | data1.
TRecordHeaderBytes EncodeInlineRecordHeader(std::uint8_t type, std::uint8_t subtype,
                                            std::uint8_t data0, std::uint8_t data1,
                                            std::uint64_t timestamp = 0) noexcept;

enum class TAudioKind {
    Mpeg, // a 16-byte PES header record (subtype 3), then 576 bytes of Layer II (subtype 4)
    Ac3,  // one record per frame: 14-byte PES header and 1536 bytes of AC-3 (subtype 9)
    // DirecTV recorders: one record per frame (subtype 3), the MPEG-1 form of
    // the PES header (11 bytes) and the 576 bytes of Layer II together.
    DirecTvMpeg,
};

// Every 4096th chunk of a recording (512 MiB) is a master chunk.
inline constexpr auto ChunksPerPart = static_cast<std::uint32_t>(MasterChunkInterval);

struct TStreamOptions {
    std::uint64_t Seed = 1;
    // Whole media chunks (master chunks not counted); negative counts as 0.
    int MediaChunks = 3;
    // A master chunk at chunk 0 and at every 4096th chunk after it.
    bool MasterChunk = true;
    // When not 0, the file ends with the next chunk cut after this many
    // bytes (at most ChunkSize - 1; larger values are cut to that).
    std::size_t TrailingPartialBytes = 0;
    TAudioKind Audio = TAudioKind::Mpeg;
    // Older recorders: each picture opens with a video record of subtype 6
    // holding the PES header alone, and the picture's other records carry
    // none. Later ones put the PES header in front of subtypes 7, A and B.
    bool EarlySeries = false;
    // The first recorder software: the count in byte 0 alone, bit 7 of byte
    // 3 clear, byte 1 naming the record that starts the sequence header
    // (FF for none).
    bool EightBitCounts = false;
    // The Series 3 layout: one master chunk whose bytes 4-7 are 3, then chunks
    // of transport-stream packets instead of record tables (Series3Chunks.h).
    bool Series3 = false;
    // Every PES header this many bytes into its record's payload (0 to 4),
    // behind FF bytes, as some recorders put them: players look for the
    // start code at any of a payload's first five bytes.
    std::size_t PesOffset = 0;
};

// File length of the stream these options give.
std::uint64_t StreamLength(const TStreamOptions& options) noexcept;

// The stream as one block of bytes.
//
// Media chunks hold 70 to 180 records in time order: per picture a caption
// record (type 0x01, inline data) and the video records (a sequence header
// (7), GOP header (C) and I picture (8) for the first picture of a group; P
// (A) and B (B) pictures otherwise; continued data (2) when a picture is cut
// into several records), audio frames, now and then an extended-data record
// (0x02, inline) and records of types 0x03 and 0x05 without payload. The
// payloads of the audio and video records follow the table back to back in
// table order and never cross the chunk's end (a cut payload goes on in a
// subtype 2 record in the next chunk); zero bytes fill the rest. Bytes 0-1
// hold the count, bytes 2-3 0x8000 | the index of the record holding the
// sequence header, or FF FF.
std::vector<std::uint8_t> GenerateStream(const TStreamOptions& options);

// The same stream, written to `out` chunk by chunk; the master chunks are
// written last (out must be seekable). False when a write failed.
bool WriteStream(const TStreamOptions& options, std::ostream& out);

// The same stream, handed over chunk by chunk with its chunk number in the
// file: media chunks in order, each part's master chunk after the part's last
// media chunk. The span is only valid during the call.
using TChunkSink = std::function<void(std::uint64_t chunkNumber, std::span<const std::uint8_t>)>;
void GenerateStreamChunks(const TStreamOptions& options, const TChunkSink& sink);

} // namespace ravelin
