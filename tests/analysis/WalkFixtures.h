#pragma once

// What the quick-walk tests hold two walks to: every chunk, record and
// problem a walk tells, and the streams they are told of.

#include "analysis/RecordingWalk.h"
#include "stream/PageFetch.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ravelin::test {

using TBytes = std::vector<std::uint8_t>;

// Every chunk, record and problem as all their facts, but the problems
// only the payloads show (pes-header-missing) unless asked for.
class TTold final : public TStreamObserver {
public:
    explicit TTold(bool withPesHeaders) : withPesHeaders_(withPesHeaders) {}
    void ChunkFound(const TChunkFacts& chunk) override;
    void RecordFound(const TRecordFacts& record) override;
    void ProblemFound(const TProblem& problem) override;

    std::vector<
        std::tuple<std::int64_t, std::int64_t, std::size_t, std::uint32_t, std::size_t, bool, bool>>
        Chunks;
    std::vector<std::tuple<std::int64_t, std::size_t, std::int64_t, std::int64_t, std::uint64_t>>
        Records;
    std::vector<
        std::tuple<std::string, std::int64_t, std::int64_t, std::size_t, std::int64_t, std::string>>
        Problems;

private:
    bool withPesHeaders_;
};

struct TWalked {
    TTold Told;
    TRecordingWalk Walk;
};

// How a quick walk keeps its table reads in flight.
struct TTableReadsAsked {
    TFetchKind Fetch = TFetchKind::Uring;
    std::size_t Depth = TableReadsInFlight;
};

// A walk of the file by its name.
TWalked Walked(const std::string& fileName, TWalkReads reads, const std::string& offset = "0",
               TTableReadsAsked tables = {});

// A walk of `bytes` held in a file that is cut to `cutTo` bytes once it is
// open, before anything is read: the walk believes the length it had when
// opened, and meets the cut where it reads.
TWalked WalkedCut(const TBytes& bytes, std::int64_t cutTo, TWalkReads reads,
                  TTableReadsAsked tables = {});

// A generated stream of `mediaChunks` chunks whose chunk `damaged` has its
// count and first header overwritten.
TBytes StreamDamagedAt(std::uint64_t seed, int mediaChunks, std::size_t damaged);

// Every stream form the generator writes, every adversarial stream, and a
// stream damaged in every way a record table shows, each of a few chunks.
std::vector<std::pair<std::string, TBytes>> QuickWalkStreams();

} // namespace ravelin::test
