#pragma once

#include "analysis/Problems.h"
#include "lines/RecordKind.h"
#include "stream/Chunk.h"
#include "stream/RecordHeader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

// What one chunk of a stream is, as far as its first bytes and length tell.
struct TChunkFacts {
    std::int64_t Number = 0; // counted from the start of the stream
    // Where it starts in the file: 131072 * Number in a .ty file, behind a
    // member's tar header in a .tmf archive.
    std::int64_t FileOffset = 0;
    std::size_t Delivered = 0; // bytes of the chunk the file holds
    // The record count as the recorder wrote it (RecorderRecordCount) and
    // bytes 0-3; zero when the file holds fewer than 4 bytes of the chunk.
    std::uint32_t RecordCount = 0;
    bool EightBitCount = false; // byte 0 alone holds the count
    std::array<std::uint8_t, 4> FirstBytes{};
    bool Master = false;  // opens F5 46 7A BD
    bool Series3 = false; // a master chunk of the Series 3 layout
    // A chunk behind a Series 3 master: transport-stream fragments, no record
    // table, so no count, no records and no problems are told of it.
    bool Fragments = false;
    bool Zero = false; // a whole chunk of zero bytes
    // The records of its table by the recorder's count, as far as the chunk
    // holds them (ListableRecords).
    std::size_t Records = 0;

    bool Cut() const noexcept { return Delivered < ChunkSize; }
};

// A chunk by its number and where it starts in the file.
struct TChunkAt {
    std::int64_t Number = 0;
    std::int64_t FileOffset = 0;
};

// One record of a chunk's table, decoded.
struct TRecordFacts {
    std::int64_t ChunkNumber = 0;
    std::int64_t ChunkFileOffset = 0;
    std::size_t Index = 0;
    std::int64_t HeaderOffset = 0; // in the file
    TRecordHeader Header;
    // Chunk offset of the payload, for audio and video: the table's end plus
    // the sizes of the audio and video records before this one.
    std::int64_t Cursor = 0;
    std::uint64_t TimestampNs = 0;    // header bytes 8-15
    std::optional<std::uint64_t> Pts; // from the PES header the payload begins with

    TRecordKind Kind() const noexcept { return RecordKind(Header.Type, Header.Subtype); }
};

struct TProblem {
    TProblemKind Kind = TProblemKind::FileCut;
    std::int64_t Chunk = 0;
    std::int64_t FileOffset = 0; // the chunk's
    // Record problems: the record's index in the table and the file offset
    // of its header.
    std::size_t Index = 0;
    std::int64_t HeaderOffset = 0;
    std::string Detail; // what was found, in words and numbers
};

} // namespace ravelin
