/*
 * Adds up what a stream walk reports into one TStreamSummary. ChunkFound counts chunks and their
 * kinds, RecordFound adds media and per-type totals, and ProblemFound counts problems by kind.
 * Per-type counts live in a fixed table of 256 × 16 slots, so memory does not grow with the
 * stream. Summary turns the used slots into the ordered Types list.
 */
#include "StreamSummary.h"

#include "stream/PesHeader.h"

#include <algorithm>

namespace ravelin {
namespace {

void AddPts(TMediaTotals& totals, std::uint64_t pts) noexcept
{
    // value_or(pts) makes the first PTS seen both the minimum and the maximum.
    totals.PtsMin = std::min(totals.PtsMin.value_or(pts), pts);
    totals.PtsMax = std::max(totals.PtsMax.value_or(pts), pts);
}

std::optional<std::uint64_t> Span(const TMediaTotals& totals) noexcept
{
    if (!totals.PtsMin)
        return std::nullopt;
    // AddPts always sets PtsMax together with PtsMin.
    return *totals.PtsMax - *totals.PtsMin;
}

} // namespace

std::optional<std::uint64_t> TStreamSummary::DurationTicks() const noexcept
{
    // Video is preferred. For example, video PTS from 90000 to 990000 gives 900000 ticks, whatever
    // the audio holds.
    if (auto video = Span(Video))
        return video;
    return Span(Audio);
}

std::optional<double> TStreamSummary::DurationSeconds() const noexcept
{
    if (const auto ticks = DurationTicks())
        return static_cast<double>(*ticks) / static_cast<double>(PtsTicksPerSecond);
    return std::nullopt;
}

void TSummaryCollector::ChunkFound(const TChunkFacts& chunk)
{
    ++summary_.Chunks;
    summary_.MasterChunks += chunk.Master ? 1 : 0;
    summary_.CutChunks += chunk.Cut() ? 1 : 0;
    // A chunk of zeros is damage, not a count of either width.
    summary_.EightBitChunks += chunk.EightBitCount && !chunk.Zero ? 1 : 0;
    if (chunk.Series3 && !summary_.Series3Chunk)
        summary_.Series3Chunk = chunk.Number;
    summary_.Records += static_cast<std::int64_t>(chunk.Records);
}

void TSummaryCollector::RecordFound(const TRecordFacts& record)
{
    const TRecordHeader& header = record.Header;
    TMediaTotals* media = header.Type == VideoType   ? &summary_.Video
                          : header.Type == AudioType ? &summary_.Audio
                                                     : nullptr;
    // Inline data takes no bytes of the chunk.
    const std::uint32_t bytes = PayloadBytes(header);
    if (media) {
        ++media->Records;
        media->Bytes += bytes;
        if (record.Pts)
            AddPts(*media, *record.Pts);
    } else {
        ++summary_.OtherRecords;
    }
    // Slot is type × 16 + subtype; for example, type 0xE0 with subtype 3 goes to slot 3587.
    TCounts& counts = types_[std::size_t{header.Type} * 16 + header.Subtype];
    ++counts.Records;
    counts.Bytes += bytes;
}

void TSummaryCollector::ProblemFound(const TProblem& problem)
{
    ++summary_.Problems[static_cast<std::size_t>(problem.Kind)];
    // Each later read error replaces the one kept before.
    if (problem.Kind == TProblemKind::ReadError)
        summary_.ReadFailure = problem;
}

TStreamSummary TSummaryCollector::Summary() const
{
    TStreamSummary summary = summary_;
    // Walking the slots in order yields Types sorted by type, then by subtype, and skips empty
    // slots.
    for (std::size_t slot = 0; slot < types_.size(); ++slot) {
        if (types_[slot].Records == 0)
            continue;
        TTypeTotals totals;
        totals.Type = static_cast<std::uint8_t>(slot / 16);
        totals.Subtype = static_cast<std::uint8_t>(slot % 16);
        totals.Kind = RecordKind(totals.Type, totals.Subtype);
        const auto type = FindRecordType(totals.Type);
        totals.Name = type ? type->Name : "unknown";
        totals.Records = types_[slot].Records;
        totals.Bytes = types_[slot].Bytes;
        summary.Types.push_back(totals);
    }
    return summary;
}

} // namespace ravelin
