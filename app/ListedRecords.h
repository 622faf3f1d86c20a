#pragma once

#include "interfaces/DisplayObserver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ravelin {

// One record line of the listing: where the record lies in the file and what
// its header and payload say, as ravelin-dump --json gives them.
struct TListedLine {
    std::int64_t Chunk = 0;
    std::int64_t HeaderOffset = 0;   // in the file
    std::int64_t PayloadOffset = -1; // in the file, audio and video only
    std::uint64_t TimestampNs = 0;
    std::uint64_t Pts = 0;
    std::int32_t Line = 0; // in the listing, from 0
    std::uint16_t Index = 0;
    bool HasPts = false;
};

// What one chunk of a run showed, for saying why a view is empty.
struct TListedChunk {
    std::int64_t Number = 0;
    std::uint32_t RecordCount = 0; // as the label shows it
    // As the recorder wrote it, where that is not bytes 0-1: byte 0 alone.
    std::uint32_t RecorderCount = 0;
    std::array<std::uint8_t, 4> FirstBytes{};
    std::size_t Delivered = 0;
    std::int64_t Records = 0; // record lines shown
};

// Why a record the run was asked about was not listed: the filters that
// hid it.
struct THiddenRecord {
    std::uint8_t Type = 0;
    std::uint32_t Size = 0;
    bool ByType = false; // its check box is off
    bool BySize = false; // Packet Size leaves it out
};

// Keeps, for the run it observes, every record line's details and what each
// chunk showed: 48 bytes a line, about 6 MB for a full view.
class TListedRecords final : public TDisplayObserver {
public:
    // recorderCount: the run reads the counts as the recorder wrote them.
    explicit TListedRecords(bool lineBreaks, bool recorderCount = false)
        : lineBreaks_(lineBreaks), recorderCount_(recorderCount)
    {
    }

    void ChunkShown(const TChunkShown& chunk) override;
    void RecordShown(const TRecordShown& record) override;
    void RecordHidden(const TRecordHidden& record) override;
    void ChunkEnded() override;

    // Notes why this record, if the run hides it, was hidden.
    void Watch(std::int64_t chunk, std::size_t index) { watched_.emplace(chunk, index); }
    const std::optional<THiddenRecord>& Hidden() const noexcept { return hidden_; }
    bool RecorderCounts() const noexcept { return recorderCount_; }

    // The record on listing line `line`, if one is there.
    const TListedLine* AtLine(std::int32_t line) const;
    // The line of record `index` of chunk `chunk`, if it was listed.
    std::optional<std::int32_t> LineOf(std::int64_t chunk, std::size_t index) const;
    const std::vector<TListedLine>& Lines() const noexcept { return lines_; }
    // The first chunks shown (at most ChunksKept) and how many there were.
    const std::vector<TListedChunk>& Chunks() const noexcept { return chunks_; }
    std::int64_t ChunksShown() const noexcept { return chunksShown_; }
    // The chunk being shown when the run ended, if any.
    std::optional<std::int64_t> LastChunk() const noexcept { return lastChunk_; }

    static constexpr std::size_t ChunksKept = 8;

private:
    bool lineBreaks_;
    bool recorderCount_;
    std::optional<std::pair<std::int64_t, std::size_t>> watched_;
    std::optional<THiddenRecord> hidden_;
    std::int32_t line_ = 0;
    std::vector<TListedLine> lines_;
    std::vector<TListedChunk> chunks_;
    std::int64_t chunksShown_ = 0;
    std::optional<std::int64_t> lastChunk_;
};

// Where the view filled, below the box's designed text: empty when no
// chunk was shown.
std::string ViewFilledText(const TListedRecords& listed);

// The details of a listing line as its tooltip gives them.
std::string DescribeLine(const TListedLine& line);

} // namespace ravelin
