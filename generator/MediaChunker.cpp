#include "generator/MediaChunker.h"

#include "stream/RecordHeader.h"
#include "stream/RecordTypes.h"

#include <algorithm>
#include <optional>

namespace ravelin::generator {
namespace {

constexpr std::size_t MinRecords = 70;
constexpr std::size_t MaxRecords = 180;
// A cut payload leaves at least this much in the chunk, so that a cut record
// still holds the whole PES header it may start with.
constexpr std::size_t MinPiece = 32;
// The largest record that is never cut: the sequence header behind its PES
// header (16 + 12 + 10 bytes).
constexpr std::size_t LargestWholeRecord = 38;

} // namespace

TMediaChunker::TMediaChunker(const TStreamOptions& options, TRandom& random)
    : random_(random), model_(options, random), eightBit_(options.EightBitCounts)
{
}

TChunkFacts TMediaChunker::Next(std::span<std::uint8_t, ChunkSize> chunk)
{
    // Picture data is cut into records of up to this many bytes.
    const std::size_t pieceLimit = random_.Range(1100, 4000);
    headers_.clear();
    payload_.clear();
    std::optional<std::size_t> sequenceRecord;
    TChunkFacts facts;

    while (headers_.size() < MaxRecords) {
        TUnit& unit = model_.Front();
        const std::size_t count = headers_.size() + 1;
        const std::size_t used = RecordTableOffset + RecordHeaderSize * count + payload_.size();
        if (used > ChunkSize)
            break;
        const std::size_t room = ChunkSize - used;
        const std::size_t left = unit.Payload.size() - unit.Taken;
        std::size_t piece = left;
        if (unit.Cuttable) {
            if (unit.Type == VideoType)
                piece = std::min<std::size_t>(
                    piece, random_.Range(static_cast<std::uint32_t>(pieceLimit / 2),
                                         static_cast<std::uint32_t>(pieceLimit)));
            // Keep room for the records still needed to reach 70, each no
            // larger than the largest record that is never cut.
            const std::size_t needed = count < MinRecords ? MinRecords - count : 0;
            const std::size_t keep = needed * (RecordHeaderSize + LargestWholeRecord);
            piece = std::min(piece, room > keep ? room - keep : 0);
            if (piece < left && piece < MinPiece)
                break;
        } else if (left > room) {
            break;
        }

        if (unit.Inline) {
            headers_.push_back(EncodeInlineRecordHeader(unit.Type, unit.Subtype, unit.Data0,
                                                        unit.Data1, unit.Time));
        } else {
            const std::uint8_t subtype = unit.Taken == 0 ? unit.Subtype : ContinuedSubtype;
            headers_.push_back(EncodeRecordHeader(static_cast<std::uint32_t>(piece), subtype,
                                                  unit.Type, unit.Time));
            if (unit.Type == VideoType && subtype == SequenceSubtype && !sequenceRecord)
                sequenceRecord = headers_.size() - 1;
        }
        if (headers_.size() == 1)
            facts.FirstTime = unit.Time;
        payload_.insert(payload_.end(),
                        unit.Payload.begin() + static_cast<std::ptrdiff_t>(unit.Taken),
                        unit.Payload.begin() + static_cast<std::ptrdiff_t>(unit.Taken + piece));
        unit.Taken += piece;
        if (unit.Taken == unit.Payload.size())
            model_.Pop();
    }

    std::fill(chunk.begin(), chunk.end(), std::uint8_t{0});
    const std::size_t count = headers_.size();
    if (eightBit_) {
        // Byte 0 the count (never above 180 here), byte 1 the sequence
        // header's record, bytes 2-3 clear.
        chunk[0] = static_cast<std::uint8_t>(count);
        chunk[1] = static_cast<std::uint8_t>(sequenceRecord.value_or(0xFF));
    } else {
        chunk[0] = static_cast<std::uint8_t>(count);
        chunk[1] = static_cast<std::uint8_t>(count >> 8);
        // Bit 7 of byte 3 says bytes 0-1 are a 16-bit count; with it, bytes
        // 2-3 name the record that holds the sequence header.
        const std::size_t tag = sequenceRecord ? 0x8000 | *sequenceRecord : NoSequenceRecord;
        chunk[2] = static_cast<std::uint8_t>(tag);
        chunk[3] = static_cast<std::uint8_t>(tag >> 8);
    }
    auto at = chunk.begin() + RecordTableOffset;
    for (const auto& header : headers_)
        at = std::copy(header.begin(), header.end(), at);
    std::copy(payload_.begin(), payload_.end(), at);
    facts.SequenceHeader = sequenceRecord.has_value();
    return facts;
}

} // namespace ravelin::generator
