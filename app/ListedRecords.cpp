/*
 * Collects, as a display run's observer, one TListedLine for every record shown, and one
 * TListedChunk for each of the first ChunksKept chunks. The run reports ChunkShown, then
 * RecordShown or RecordHidden for each record, then ChunkEnded. Line numbers come from one counter
 * that moves on for each record and, with line breaks, once more at each chunk's end. That keeps
 * lines_ sorted by Line, which AtLine's binary search needs.
 */
#include "ListedRecords.h"

#include "stream/PesHeader.h"
#include "stream/RecordHeader.h"
#include "stream/RecordTypes.h"

#include <algorithm>

namespace ravelin {

void TListedRecords::ChunkShown(const TChunkShown& chunk)
{
    lastChunk_ = chunk.Place.Number;
    ++chunksShown_;
    // Past eight chunks only the count and the last number go on being kept.
    if (chunks_.size() < ChunksKept)
        chunks_.push_back({chunk.Place.Number,
                           recorderCount_ ? chunk.RecorderCount : chunk.RecordCount,
                           chunk.RecorderCount, chunk.FirstBytes, chunk.Delivered, 0});
}

void TListedRecords::RecordShown(const TRecordShown& record)
{
    TListedLine line;
    line.Chunk = record.Place.Number;
    line.HeaderOffset = record.Place.HeaderOffset(record.Index);
    line.TimestampNs = RecordTimestamp(record.Header);
    line.Line = line_++;
    line.Index = static_cast<std::uint16_t>(record.Index);
    if (IsAudioOrVideo(record.Header.Type)) {
        line.PayloadOffset = record.Place.FileOffsetAt(record.Cursor);
        if (const auto pts = RecordPts(record.Header, record.Payload)) {
            line.Pts = *pts;
            line.HasPts = true;
        }
    }
    lines_.push_back(line);
    // Records count only while at most eight chunks have been shown, so a ninth chunk's records
    // are not added to the eighth entry.
    if (chunksShown_ <= static_cast<std::int64_t>(ChunksKept) && !chunks_.empty())
        ++chunks_.back().Records;
}

void TListedRecords::RecordHidden(const TRecordHidden& record)
{
    // Only the one watched record is noted. A record that is hidden is never in lines_.
    if (watched_ && watched_->first == record.Place.Number && watched_->second == record.Index)
        hidden_ = THiddenRecord{record.Header.Type, record.Header.Size, !record.TypeShown,
                                !record.SizeShown};
}

void TListedRecords::ChunkEnded()
{
    // Skipping a number leaves a blank line between chunks, and AtLine finds no record there.
    if (lineBreaks_)
        ++line_;
}

const TListedLine* TListedRecords::AtLine(std::int32_t line) const
{
    // The binary search relies on Line rising through lines_. It returns null for a line number no
    // record holds.
    const auto at =
        std::lower_bound(lines_.begin(), lines_.end(), line,
                         [](const TListedLine& l, std::int32_t n) { return l.Line < n; });
    return at != lines_.end() && at->Line == line ? &*at : nullptr;
}

std::optional<std::int32_t> TListedRecords::LineOf(std::int64_t chunk, std::size_t index) const
{
    // A linear scan; the first line with the matching chunk and index wins.
    const auto at = std::find_if(lines_.begin(), lines_.end(), [&](const TListedLine& l) {
        return l.Chunk == chunk && l.Index == index;
    });
    if (at == lines_.end())
        return std::nullopt;
    return at->Line;
}

std::string ViewFilledText(const TListedRecords& listed)
{
    if (!listed.LastChunk())
        return {};
    return "The view filled in chunk " + std::to_string(*listed.LastChunk()) +
           ": the lines before it are listed. Display fewer chunks, or from a later Offset, to "
           "see the rest.";
}

std::string DescribeLine(const TListedLine& line)
{
    std::string text = "chunk " + std::to_string(line.Chunk) + ", record " +
                       std::to_string(line.Index) + "\nheader at file offset " +
                       std::to_string(line.HeaderOffset);
    // PayloadOffset stays -1 for records other than audio and video, so this line is left out for
    // them.
    if (line.PayloadOffset >= 0)
        text += "\npayload at file offset " + std::to_string(line.PayloadOffset);
    text += "\ntimestamp_ns " + std::to_string(line.TimestampNs);
    if (line.HasPts)
        text += "\npts " + std::to_string(line.Pts) + " (" +
                std::to_string(line.Pts / PtsTicksPerSecond) + "." +
                std::to_string(line.Pts % PtsTicksPerSecond * 1000 / PtsTicksPerSecond + 1000)
                    .substr(1) +
                " s)";
    return text;
}

} // namespace ravelin
