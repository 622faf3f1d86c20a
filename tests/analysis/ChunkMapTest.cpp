// The chunk map: what each chunk is marked as, and how bins merge once the
// stream has more chunks than the map holds bins.

#include "analysis/ChunkMap.h"

#include "analysis/StreamFacts.h"
#include "stream/RecordTypes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ravelin::test {
namespace {

TChunkFacts Chunk(std::int64_t number, bool master = false, bool zero = false,
                  std::size_t delivered = ChunkSize)
{
    TChunkFacts chunk;
    chunk.Number = number;
    chunk.FileOffset = number * 131072 + 7; // an archive's offsets are not k * 131072
    chunk.Master = master;
    chunk.Zero = zero;
    chunk.Delivered = delivered;
    return chunk;
}

TProblem ProblemAt(TProblemKind kind, std::int64_t chunk)
{
    TProblem problem;
    problem.Kind = kind;
    problem.Chunk = chunk;
    problem.FileOffset = chunk * 131072 + 7;
    return problem;
}

TRecordFacts Record(std::int64_t chunk, std::uint8_t type, std::optional<std::uint64_t> pts)
{
    TRecordFacts record;
    record.ChunkNumber = chunk;
    record.Header.Type = type;
    record.Pts = pts;
    return record;
}

std::vector<TChunkClass> Marks(const TChunkMap& map)
{
    std::vector<TChunkClass> marks;
    for (const TChunkBin& bin : map.Bins)
        marks.push_back(bin.Mark());
    return marks;
}

TEST(ChunkMap, MarksEachChunkByWhatItIsAndWhatWasFoundInIt)
{
    TChunkMapCollector map;
    map.ChunkFound(Chunk(0, true));
    map.ChunkFound(Chunk(1));
    map.RecordFound(Record(1, AudioType, 900));
    map.RecordFound(Record(1, VideoType, 1800)); // video wins over the audio before it
    map.ChunkFound(Chunk(2, false, true));
    map.ProblemFound(ProblemAt(TProblemKind::ZeroChunk, 2));
    map.ChunkFound(Chunk(3));
    map.ProblemFound(ProblemAt(TProblemKind::TableTooLarge, 3));
    map.ChunkFound(Chunk(4));
    map.ProblemFound(ProblemAt(TProblemKind::UnknownType, 4));
    map.ChunkFound(Chunk(5, false, false, 1000));
    map.ProblemFound(ProblemAt(TProblemKind::FileCut, 5));
    // A read that failed is told at a chunk the walk never told of.
    map.ProblemFound(ProblemAt(TProblemKind::ReadError, 6));

    const TChunkMap shown = map.Map();
    EXPECT_EQ(shown.ChunksPerBin, 1);
    const std::vector<TChunkClass> expected{
        TChunkClass::Master,  TChunkClass::Media, TChunkClass::Zero,   TChunkClass::Damaged,
        TChunkClass::Damaged, TChunkClass::Cut,   TChunkClass::Damaged};
    EXPECT_EQ(Marks(shown), expected);
    EXPECT_EQ(shown.Bins[1].Pts, 1800u);
    EXPECT_EQ(shown.Bins[0].Pts, std::nullopt);
    EXPECT_EQ(shown.Bins[4].FileOffset, 4 * 131072 + 7);
    EXPECT_EQ(shown.Bins[6].FirstChunk, 6);
}

TEST(ChunkMap, MergesNeighboursSoItsSizeStaysFixed)
{
    // 8 bins for 100 chunks: 16 chunks a bin, 7 bins. One damaged chunk
    // still marks its bin; the counts add up to every chunk.
    TChunkMapCollector map(8);
    for (std::int64_t number = 0; number < 100; ++number) {
        map.ChunkFound(Chunk(number, number == 0));
        map.RecordFound(Record(number, VideoType, 1000 + static_cast<std::uint64_t>(number)));
        if (number == 77)
            map.ProblemFound(ProblemAt(TProblemKind::PayloadOverrun, number));
    }
    const TChunkMap shown = map.Map();
    EXPECT_EQ(shown.ChunksPerBin, 16);
    ASSERT_EQ(shown.Bins.size(), 7u);
    std::int64_t chunks = 0;
    for (std::size_t i = 0; i < shown.Bins.size(); ++i) {
        const TChunkBin& bin = shown.Bins[i];
        chunks += bin.Chunks;
        EXPECT_EQ(bin.FirstChunk, static_cast<std::int64_t>(i) * 16);
        EXPECT_EQ(bin.FileOffset, bin.FirstChunk * 131072 + 7);
        EXPECT_EQ(bin.Pts, 1000u + static_cast<std::uint64_t>(bin.FirstChunk));
    }
    EXPECT_EQ(chunks, 100);
    EXPECT_EQ(shown.Bins[0].Mark(), TChunkClass::Master);
    EXPECT_EQ(shown.Bins[0].Count(TChunkClass::Media), 15);
    EXPECT_EQ(shown.Bins[4].Mark(), TChunkClass::Damaged); // chunks 64-79
    EXPECT_EQ(shown.Bins[4].Count(TChunkClass::Damaged), 1);
    EXPECT_EQ(shown.Bins[5].Mark(), TChunkClass::Media);
}

} // namespace
} // namespace ravelin::test
