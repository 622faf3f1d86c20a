/*
 * Builds a time table for each bin of a chunk map, plus a list of PTS jumps. The constructor makes
 * one pass that collects the steps between successive bins that have a PTS. It takes the median
 * forward pace in ms per bin, then sums the steps into PTS time and playing time, replacing each
 * jump with its expected duration. Queries look ahead to the first bin that has a PTS.
 */
#include "MapTimeline.h"

#include "base/TextFormat.h"
#include "stream/PesHeader.h"

#include <algorithm>
#include <cstdlib>

namespace ravelin {
namespace {

constexpr std::int64_t PtsModulus = std::int64_t{1} << 33;

// b - a in 90 kHz ticks, the shorter way round the 33-bit circle.
std::int64_t PtsStep(std::uint64_t a, std::uint64_t b) noexcept
{
    // C++ % keeps the dividend's sign. For example, a = 2^33-900 and b = 900 give 1800-2^33, which
    // is below -2^32, so 2^33 is added and the step is 1800 ticks.
    std::int64_t step = (static_cast<std::int64_t>(b) - static_cast<std::int64_t>(a)) % PtsModulus;
    if (step >= PtsModulus / 2)
        step -= PtsModulus;
    if (step < -PtsModulus / 2)
        step += PtsModulus;
    return step;
}

std::int64_t TicksToMs(std::int64_t ticks) noexcept
{
    // Division truncates toward zero at 90 ticks per millisecond, so 179 ticks give 1 ms and -179
    // give -1.
    return ticks / static_cast<std::int64_t>(PtsTicksPerSecond / 1000);
}

} // namespace

TMapTimeline::TMapTimeline(const TChunkMap& map) : bins_(map.Bins.size())
{
    // The usual pace: the median step a bin, over the steps that go forward.
    struct TStep {
        std::size_t From, To;
        std::int64_t Ms;
    };
    std::vector<TStep> steps;
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < map.Bins.size(); ++i) {
        if (!map.Bins[i].Pts)
            continue;
        if (last)
            steps.push_back({*last, i, TicksToMs(PtsStep(*map.Bins[*last].Pts, *map.Bins[i].Pts))});
        last = i;
    }
    std::vector<double> pace;
    for (const TStep& step : steps)
        if (step.Ms > 0)
            pace.push_back(static_cast<double>(step.Ms) / static_cast<double>(step.To - step.From));
    double msPerBin = 0;
    if (!pace.empty()) {
        // For an even count this takes the upper middle, index 2 of 4.
        std::nth_element(pace.begin(), pace.begin() + static_cast<std::ptrdiff_t>(pace.size() / 2),
                         pace.end());
        msPerBin = pace[pace.size() / 2];
    }

    std::int64_t pts = 0;
    std::uint64_t play = 0;
    if (!steps.empty() || last)
        bins_[steps.empty() ? *last : steps.front().From].Has = true;
    for (const TStep& step : steps) {
        const auto expected =
            static_cast<std::int64_t>(msPerBin * static_cast<double>(step.To - step.From));
        // With a pace of 200 ms per bin, a one-bin step of 2300 ms is a jump, while a step back of
        // 500 ms is not a jump and adds no playing time.
        const bool jump = step.Ms < -JumpMs || step.Ms > expected + JumpMs;
        if (jump)
            jumps_.push_back({step.To, pts, pts + step.Ms});
        pts += step.Ms;
        // Within a few seconds back (pictures out of order) the time stands.
        play += static_cast<std::uint64_t>(jump ? expected : std::max<std::int64_t>(step.Ms, 0));
        bins_[step.To] = {true, play, pts};
    }
}

std::optional<std::size_t> TMapTimeline::NextWithPts(std::size_t bin) const
{
    for (std::size_t i = bin; i < bins_.size(); ++i)
        if (bins_[i].Has)
            return i;
    return std::nullopt;
}

std::optional<std::uint64_t> TMapTimeline::PlayMsAt(std::size_t bin) const
{
    if (const auto at = NextWithPts(bin))
        return bins_[*at].PlayMs;
    return std::nullopt;
}

std::optional<std::int64_t> TMapTimeline::PtsMsAt(std::size_t bin) const
{
    if (const auto at = NextWithPts(bin))
        return bins_[*at].PtsMs;
    return std::nullopt;
}

std::string SignedClockText(std::int64_t milliseconds)
{
    const std::string clock = ClockText(static_cast<std::uint64_t>(std::abs(milliseconds)));
    return milliseconds < 0 ? "-" + clock : clock;
}

} // namespace ravelin
