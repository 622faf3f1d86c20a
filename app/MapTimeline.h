#pragma once

#include "analysis/ChunkMap.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ravelin {

// Where the PTS of a recording jumps between two neighbouring bins of its
// map: back, or forward by more than a few seconds beyond what the chunks
// between them play. Times are milliseconds from the first PTS, and may be
// negative after a jump back.
struct TPtsJump {
    std::size_t Bin = 0; // the first bin after the jump
    std::int64_t FromMs = 0;
    std::int64_t ToMs = 0;
};

// The time along a chunk map. The PTS counts the time a recorder stamped, and
// jumps where the recording was cut or joined; the map's axis shows the
// playing time instead: from the first PTS, each step between bins as the
// PTS goes, but a jump counted as the time its chunks would take at the
// recording's usual pace. So the axis never runs backward, and the jumps are
// told apart. PTS are 33-bit and wrap, which is no jump.
class TMapTimeline {
public:
    static constexpr std::int64_t JumpMs = 2000;

    explicit TMapTimeline(const TChunkMap& map);

    // At the first bin at or after `bin` that has a PTS: its playing time,
    // and its PTS time from the first PTS.
    std::optional<std::uint64_t> PlayMsAt(std::size_t bin) const;
    std::optional<std::int64_t> PtsMsAt(std::size_t bin) const;
    bool HasPts(std::size_t bin) const { return bin < bins_.size() && bins_[bin].Has; }
    const std::vector<TPtsJump>& Jumps() const noexcept { return jumps_; }

private:
    struct TBinTime {
        bool Has = false;
        std::uint64_t PlayMs = 0;
        std::int64_t PtsMs = 0;
    };
    std::optional<std::size_t> NextWithPts(std::size_t bin) const;

    std::vector<TBinTime> bins_;
    std::vector<TPtsJump> jumps_;
};

// "0:00:02.345", "-0:00:01.000".
std::string SignedClockText(std::int64_t milliseconds);

} // namespace ravelin
