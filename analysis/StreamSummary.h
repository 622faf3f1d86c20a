#pragma once

#include "analysis/StreamObserver.h"
#include "lines/RecordKind.h"
#include "stream/TarArchive.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

// The records of one kind of media: how many, the sum of their sizes, and
// the range of the PTS their payloads carry.
struct TMediaTotals {
    std::int64_t Records = 0;
    std::uint64_t Bytes = 0;
    std::optional<std::uint64_t> PtsMin;
    std::optional<std::uint64_t> PtsMax;
};

struct TTypeTotals {
    std::uint8_t Type = 0;
    std::uint8_t Subtype = 0;
    TRecordKind Kind;
    std::string_view Name; // what the record-type table calls the type; "unknown" for none
    std::int64_t Records = 0;
    std::uint64_t Bytes = 0; // the sum of the payload sizes, inline data taking none
};

// How much of what a stream holds.
struct TStreamSummary {
    std::int64_t Chunks = 0; // chunks the file holds any bytes of
    std::int64_t MasterChunks = 0;
    std::int64_t CutChunks = 0;
    std::int64_t EightBitChunks = 0; // whose count is byte 0 alone (zero chunks aside)
    std::int64_t Records = 0;        // records of the tables, over all chunks
    TMediaTotals Video;
    TMediaTotals Audio;
    std::int64_t OtherRecords = 0;
    // Every type and subtype seen, by type and then subtype.
    std::vector<TTypeTotals> Types;
    // Problems found, in the order of the problem table.
    std::array<std::int64_t, ProblemTable.size()> Problems{};
    // Where reading failed, when it did: the stream was not read to its end.
    std::optional<TProblem> ReadFailure;
    // The chunk a stop (Ctrl-C, a kill, Cancel) ended the walk at, when one
    // did: the figures are of the chunks before it.
    std::optional<std::int64_t> StoppedAt;
    // A quick walk read the record tables alone: no PTS, no duration, no
    // pes-header-missing, and read errors only where a table lies.
    bool TablesOnly = false;
    // The first Series 3 master chunk, when there was one.
    std::optional<std::int64_t> Series3Chunk;
    // A .tmf archive's members, which the walk's source knows, not the walk.
    std::optional<TArchiveContents> Archive;

    // PTS ticks from the first to the last PTS of the video, or of the
    // audio when the video has none; and the same in seconds.
    std::optional<std::uint64_t> DurationTicks() const noexcept;
    std::optional<double> DurationSeconds() const noexcept;
    std::int64_t ProblemCount(TProblemKind kind) const noexcept
    {
        return Problems[static_cast<std::size_t>(kind)];
    }
};

// Adds up what a walk finds. Its memory does not grow with the stream.
class TSummaryCollector final : public TStreamObserver {
public:
    void ChunkFound(const TChunkFacts& chunk) override;
    void RecordFound(const TRecordFacts& record) override;
    void ProblemFound(const TProblem& problem) override;

    TStreamSummary Summary() const;

private:
    struct TCounts {
        std::int64_t Records = 0;
        std::uint64_t Bytes = 0;
    };

    TStreamSummary summary_;
    // By type byte * 16 + subtype.
    std::vector<TCounts> types_ = std::vector<TCounts>(std::size_t{256} * 16);
};

} // namespace ravelin
