/*
 * Builds a picture of a whole walk with fixed memory: each chunk's class and first PTS are
 * gathered in current_ while the walk is in that chunk. The chunk is committed into a bin of map_
 * when the next chunk begins or when Map is asked. Commit merges neighbouring bins in pairs and
 * doubles ChunksPerBin whenever a chunk number would need more bins than the capacity allows.
 */
#include "ChunkMap.h"

#include "analysis/StreamFacts.h"
#include "stream/RecordTypes.h"

#include <algorithm>

namespace ravelin {
namespace {

// Indexed by the TChunkClass value, so the names must follow the enum's order.
constexpr std::array<std::string_view, ChunkClassCount> ClassNames{
    "media", "not judged", "master", "zero", "cut", "damaged"};

// The class a problem gives its chunk: a zero chunk and a cut end have
// their own marks, everything else found wrong is damage.
TChunkClass ClassOf(TProblemKind kind) noexcept
{
    switch (kind) {
    case TProblemKind::ZeroChunk: return TChunkClass::Zero;
    case TProblemKind::FileCut: return TChunkClass::Cut;
    default: return TChunkClass::Damaged;
    }
}

// The file offset comes from the first chunk merged into an empty bin, and a PTS already held is
// kept over a later one.
void Merge(TChunkBin& into, const TChunkBin& from)
{
    if (into.Chunks == 0)
        into.FileOffset = from.FileOffset;
    into.Chunks += from.Chunks;
    for (std::size_t i = 0; i < ChunkClassCount; ++i)
        into.Classes[i] += from.Classes[i];
    if (!into.Pts)
        into.Pts = from.Pts;
}

} // namespace

std::string_view ChunkClassName(TChunkClass chunkClass) noexcept
{
    return ClassNames[static_cast<std::size_t>(chunkClass)];
}

TChunkClass TChunkBin::Mark() const noexcept
{
    // Scans from the highest class down, so Media 999 with Damaged 1 is marked Damaged.
    for (std::size_t i = ChunkClassCount; i-- > 0;)
        if (Classes[i] > 0)
            return static_cast<TChunkClass>(i);
    return TChunkClass::Media;
}

// With at least two bins, each pass of pair merging shrinks the vector; with one bin, (1 + 1) / 2
// would stay 1 and Commit would never stop merging.
TChunkMapCollector::TChunkMapCollector(std::size_t bins) : capacity_(std::max<std::size_t>(bins, 2))
{
    map_.Bins.reserve(capacity_);
}

void TChunkMapCollector::Commit(TChunkMap& map, std::size_t capacity, const TCurrent& chunk)
{
    std::vector<TChunkBin>& bins = map.Bins;
    std::int64_t& chunksPerBin = map.ChunksPerBin;
    // Number -1 means no chunk has begun, so the first Begin commits nothing.
    if (chunk.Number < 0)
        return;
    // With capacity 4 and one chunk a bin, chunk 4 gives 4 / 1 = 4 ≥ 4, so the four bins become
    // two of 2 chunks each; then 4 / 2 = 2 < 4 and the chunk goes to bin 2.
    while (static_cast<std::size_t>(chunk.Number / chunksPerBin) >= capacity) {
        // Twice the chunks a bin: bins 2i and 2i + 1 become bin i.
        const std::size_t merged = (bins.size() + 1) / 2;
        for (std::size_t i = 0; i < merged; ++i) {
            TChunkBin bin = bins[2 * i];
            if (2 * i + 1 < bins.size())
                Merge(bin, bins[2 * i + 1]);
            bins[i] = bin;
        }
        bins.resize(merged);
        chunksPerBin *= 2;
        for (std::size_t i = 0; i < bins.size(); ++i)
            bins[i].FirstChunk = static_cast<std::int64_t>(i) * chunksPerBin;
    }
    const auto index = static_cast<std::size_t>(chunk.Number / chunksPerBin);
    // Chunk numbers the walk never met, such as those before its first chunk, get empty bins, so
    // that bin i still starts at i * chunksPerBin.
    while (bins.size() <= index) {
        TChunkBin gap;
        gap.FirstChunk = static_cast<std::int64_t>(bins.size()) * chunksPerBin;
        bins.push_back(gap);
    }
    TChunkBin one;
    one.FirstChunk = bins[index].FirstChunk;
    one.Chunks = 1;
    one.FileOffset = chunk.FileOffset;
    one.Classes[static_cast<std::size_t>(chunk.Class)] = 1;
    one.Pts = chunk.VideoPts ? chunk.VideoPts : chunk.AudioPts;
    Merge(bins[index], one);
}

void TChunkMapCollector::Begin(std::int64_t number, std::int64_t fileOffset, TChunkClass chunkClass)
{
    Commit(map_, capacity_, current_);
    current_ = {number, fileOffset, chunkClass, std::nullopt, std::nullopt};
}

void TChunkMapCollector::ChunkFound(const TChunkFacts& chunk)
{
    // The later assignments win, so Cut overrides Zero, which overrides Master, which overrides
    // the fragment or media judgement.
    TChunkClass chunkClass = chunk.Fragments ? TChunkClass::NotJudged : TChunkClass::Media;
    if (chunk.Master)
        chunkClass = TChunkClass::Master;
    if (chunk.Zero)
        chunkClass = TChunkClass::Zero;
    if (chunk.Cut())
        chunkClass = TChunkClass::Cut;
    Begin(chunk.Number, chunk.FileOffset, chunkClass);
}

void TChunkMapCollector::RecordFound(const TRecordFacts& record)
{
    if (!record.Pts || record.ChunkNumber != current_.Number)
        return;
    // Every non-video type goes to AudioPts; only the first PTS of each kind is kept.
    auto& pts = record.Header.Type == VideoType ? current_.VideoPts : current_.AudioPts;
    if (!pts)
        pts = record.Pts;
}

void TChunkMapCollector::ProblemFound(const TProblem& problem)
{
    // A read that failed or an archive that stops short is told at a chunk
    // the walk did not tell of: it is marked as a chunk of its own.
    if (problem.Chunk != current_.Number)
        Begin(problem.Chunk, problem.FileOffset, ClassOf(problem.Kind));
    // max applies the same precedence as Mark: a later class, such as Damaged, outranks an earlier
    // one.
    current_.Class = std::max(current_.Class, ClassOf(problem.Kind));
}

TChunkMap TChunkMapCollector::Map() const
{
    // The current chunk is committed into a copy, so repeated calls do not add it to map_ twice.
    TChunkMap map = map_;
    Commit(map, capacity_, current_);
    return map;
}

} // namespace ravelin
