// The chunk map's time: playing time that never runs backward, and the
// places where the PTS jumps, back or far forward; a PTS that wraps at 2^33
// is no jump.

#include "MapTimeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ravelin::test {
namespace {

// PTS ticks per millisecond on the 90 kHz MPEG clock, so 500 ms is 45000 ticks.
constexpr std::uint64_t TicksPerMs = 90;

// One bin per PTS, in milliseconds; none for a bin without.
TChunkMap MapOf(const std::vector<std::optional<std::uint64_t>>& ptsMs, std::uint64_t base = 0)
{
    // Bin i starts at chunk i and holds one chunk, so the bin numbers in the expected jumps are
    // also chunk numbers.
    TChunkMap map;
    for (std::size_t i = 0; i < ptsMs.size(); ++i) {
        TChunkBin& bin = map.Bins.emplace_back();
        bin.FirstChunk = static_cast<std::int64_t>(i);
        bin.Chunks = 1;
        // The PTS is kept within 33 bits. With base 2^33 - 54000, 1000 ms gives 2^33 + 36000,
        // which is stored as 36000.
        if (ptsMs[i])
            bin.Pts = (base + *ptsMs[i] * TicksPerMs) % (std::uint64_t{1} << 33);
    }
    return map;
}

TEST(MapTimeline, PlayingTimeRunsOnOverThePtsJumps)
{
    struct TCase {
        const char* Name;
        TChunkMap Map;
        std::vector<std::uint64_t> PlayMs;
        std::vector<TPtsJump> Jumps;
    };
    // Play time carries on across a jump. After 7500 the PTS drops to 200, yet play goes on to
    // 10000, one 2500 ms step later. After 1000 the PTS leaps to 61000 and play shows 1500. A drop
    // from 500 to 300 holds play at 500, and the next bin adds the 700 ms from 300 to 1000, giving
    // 1200.
    const std::vector<TCase> cases{
        {"steady, a bin without PTS taking the next's",
         MapOf({0, 500, std::nullopt, 1500, 2000}),
         {0, 500, 1500, 1500, 2000},
         {}},
        {"back to the start, as where two recordings were joined",
         MapOf({0, 2500, 5000, 7500, 200, 2700}),
         {0, 2500, 5000, 7500, 10000, 12500},
         {{4, 7500, 200}}},
        {"a minute forward",
         MapOf({0, 500, 1000, 61000, 61500}),
         {0, 500, 1000, 1500, 2000},
         {{3, 1000, 61000}}},
        {"a little back, as pictures out of order, stands still",
         MapOf({0, 500, 300, 1000}),
         {0, 500, 500, 1200},
         {}},
        {"across the 33-bit wrap",
         MapOf({0, 500, 1000, 1500}, (std::uint64_t{1} << 33) - 600 * TicksPerMs),
         {0, 500, 1000, 1500},
         {}},
    };
    for (const TCase& c : cases) {
        const TMapTimeline timeline(c.Map);
        for (std::size_t bin = 0; bin < c.PlayMs.size(); ++bin)
            EXPECT_EQ(timeline.PlayMsAt(bin), c.PlayMs[bin]) << c.Name << ", bin " << bin;
        // ASSERT rather than EXPECT, so the loop below never indexes past the jumps the timeline
        // found.
        ASSERT_EQ(timeline.Jumps().size(), c.Jumps.size()) << c.Name;
        for (std::size_t i = 0; i < c.Jumps.size(); ++i) {
            EXPECT_EQ(timeline.Jumps()[i].Bin, c.Jumps[i].Bin) << c.Name;
            EXPECT_EQ(timeline.Jumps()[i].FromMs, c.Jumps[i].FromMs) << c.Name;
            EXPECT_EQ(timeline.Jumps()[i].ToMs, c.Jumps[i].ToMs) << c.Name;
        }
    }
    // A map whose only bin has no PTS yields no play time at all.
    EXPECT_EQ(TMapTimeline(MapOf({std::nullopt})).PlayMsAt(0), std::nullopt);
    // A negative time keeps its sign ahead of the hours.
    EXPECT_EQ(SignedClockText(-1250), "-0:00:01.250");
}

} // namespace
} // namespace ravelin::test
