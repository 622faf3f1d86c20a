#pragma once

#include "analysis/StreamObserver.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace ravelin {

// What a chunk is, as a picture of the whole recording marks it. In the
// order of precedence: a bin of several chunks is marked as the last class
// any of them has, so one damaged chunk among a thousand still shows.
// A chunk behind a Series 3 master holds transport-stream fragments and is
// not judged: it is no sound media chunk either.
enum class TChunkClass : std::uint8_t { Media, NotJudged, Master, Zero, Cut, Damaged };
inline constexpr std::size_t ChunkClassCount = 6;
// "media", "not judged", "master", "zero", "cut", "damaged".
std::string_view ChunkClassName(TChunkClass chunkClass) noexcept;

// Consecutive chunks of the map: how many of each class, where the first
// lies, and the first PTS any of them carries (video preferred in a chunk).
struct TChunkBin {
    std::int64_t FirstChunk = 0;
    std::int64_t Chunks = 0;     // of this bin the walk met; 0 for a gap
    std::int64_t FileOffset = 0; // of the first chunk met
    std::array<std::int64_t, ChunkClassCount> Classes{};
    std::optional<std::uint64_t> Pts;

    std::int64_t Count(TChunkClass chunkClass) const noexcept
    {
        return Classes[static_cast<std::size_t>(chunkClass)];
    }
    // The class the bin is marked as; Media for an empty bin.
    TChunkClass Mark() const noexcept;
};

struct TChunkMap {
    std::vector<TChunkBin> Bins; // in stream order, bin i from chunk i * ChunksPerBin
    std::int64_t ChunksPerBin = 1;
};

// Gathers the map of a walk into at most `bins` bins, each of a power of two
// of chunks: one chunk a bin until the stream has more chunks than bins,
// then neighbours are merged in pairs. Its memory is the same for a stream
// of any length.
class TChunkMapCollector final : public TStreamObserver {
public:
    static constexpr std::size_t DefaultBins = 4096;

    explicit TChunkMapCollector(std::size_t bins = DefaultBins);

    void ChunkFound(const TChunkFacts& chunk) override;
    void RecordFound(const TRecordFacts& record) override;
    void ProblemFound(const TProblem& problem) override;

    // The map so far, the chunk being walked included.
    TChunkMap Map() const;

private:
    struct TCurrent {
        std::int64_t Number = -1; // none yet
        std::int64_t FileOffset = 0;
        TChunkClass Class = TChunkClass::Media;
        std::optional<std::uint64_t> VideoPts;
        std::optional<std::uint64_t> AudioPts;
    };

    static void Commit(TChunkMap& map, std::size_t capacity, const TCurrent& chunk);
    void Begin(std::int64_t number, std::int64_t fileOffset, TChunkClass chunkClass);

    std::size_t capacity_;
    TChunkMap map_;
    TCurrent current_;
};

} // namespace ravelin
