#include "StreamWalk.h"

#include "base/HexText.h"
#include "stream/PesHeader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>

namespace ravelin {
namespace {

// "0x01, 0x02, ...": the types recorders write.
std::string KnownTypesText()
{
    std::string text;
    for (const TRecordType& type : RecordTypes)
        text += (text.empty() ? "" : ", ") + HexLiteral(type.Type);
    return text;
}

bool AllZero(const TChunk& chunk) noexcept
{
    // Word by word, which the compiler can widen.
    std::uint64_t bits = 0;
    for (std::size_t at = 0; at < ChunkSize; at += sizeof bits) {
        std::uint64_t word = 0;
        std::memcpy(&word, chunk.data() + at, sizeof word);
        bits |= word;
    }
    return bits == 0;
}

std::string Number(std::int64_t value)
{
    return std::to_string(value);
}

class TChunkAnalysis {
public:
    // payloads: whether the chunk's payloads were read, to be judged.
    TChunkAnalysis(const TChunk& chunk, const TChunkPlace& place, const TChunkFacts& facts,
                   std::size_t loaded, bool payloads, TStreamObserver& observer)
        : chunk_(chunk), place_(place), facts_(facts), loaded_(loaded), payloads_(payloads),
          observer_(observer)
    {
    }

    void ChunkProblems()
    {
        if (facts_.Cut())
            Report(TProblemKind::FileCut, "the stream ends after " +
                                              Number(Bytes(facts_.Delivered)) + " of the chunk's " +
                                              Number(ChunkBytes) + " bytes");
        if (!facts_.Master && facts_.RecordCount > MaxRecordCount)
            Report(TProblemKind::TableTooLarge, "record count " + Number(facts_.RecordCount) +
                                                    " is more than a chunk holds (" +
                                                    Number(MaxRecordCount) + ")");
        CheckSequenceIndex();
        if (facts_.Master && facts_.Number % MasterChunkInterval != 0)
            Report(TProblemKind::MasterChunkMisplaced,
                   "a master chunk (F5 46 7A BD) where no part begins: " + Number(facts_.Number) +
                       " is not a multiple of " + Number(MasterChunkInterval));
        if (facts_.Zero)
            Report(TProblemKind::ZeroChunk, "all " + Number(ChunkBytes) + " bytes are zero");
    }

    void Records()
    {
        std::int64_t cursor = FirstPayloadOffset(facts_.RecordCount);
        bool overrun = false;
        // One record's facts, refilled for each: a table holds thousands,
        // and building each afresh costs more than judging it.
        TRecordFacts record;
        record.ChunkNumber = facts_.Number;
        record.ChunkFileOffset = facts_.FileOffset;
        for (std::size_t index = 0; index < facts_.Records; ++index) {
            record.Index = index;
            record.HeaderOffset = place_.HeaderOffset(index);
            DecodeRecordHeader(chunk_, index, record.Header);
            record.Cursor = cursor;
            record.TimestampNs = RecordTimestamp(record.Header);
            const bool media = IsAudioOrVideo(record.Header.Type);
            record.Pts =
                media && payloads_
                    ? RecordPts(record.Header,
                                Delivered(cursor, PesStartSearch - 1 + PesHeaderWithPtsBytes))
                    : std::nullopt;
            observer_.RecordFound(record);

            if (media && !overrun &&
                cursor + std::int64_t{record.Header.Size} > static_cast<std::int64_t>(ChunkSize)) {
                overrun = true;
                ReportRecord(record, TProblemKind::PayloadOverrun,
                             "the payload at chunk offset " + Number(cursor) + ", " +
                                 Number(record.Header.Size) + " bytes, ends " +
                                 Number(cursor + record.Header.Size - ChunkBytes) +
                                 " bytes past the chunk");
            }
            if (payloads_)
                CheckPesHeader(record);
            if (!FindRecordType(record.Header.Type))
                ReportRecord(record, TProblemKind::UnknownType,
                             "type " + HexLiteral(record.Header.Type) + " is none of " +
                                 KnownTypesText());
            if (media)
                cursor += record.Header.Size;
        }
    }

private:
    static std::int64_t Bytes(std::size_t count) noexcept
    {
        return static_cast<std::int64_t>(count);
    }

    // Up to `count` delivered bytes from chunk offset `at` on, as far as
    // they were read.
    std::span<const std::uint8_t> Delivered(std::int64_t at, std::size_t count) const noexcept
    {
        if (at < 0 || at >= Bytes(loaded_))
            return {};
        const auto from = static_cast<std::size_t>(at);
        return std::span(chunk_).subspan(from, std::min(count, loaded_ - from));
    }

    // Bytes 2-3 of a chunk with a 16-bit count: 0x8000 | the record that
    // starts the sequence header, or FF FF. Not judged where that record
    // lies past the bytes delivered.
    void CheckSequenceIndex()
    {
        if (facts_.Delivered < RecordTableOffset || facts_.Master || facts_.EightBitCount ||
            facts_.RecordCount > MaxRecordCount)
            return;
        const std::uint32_t tag = SequenceRecordTag(chunk_);
        if (tag == NoSequenceRecord)
            return;
        const std::size_t index = tag & 0x7FFF;
        const std::string named = "bytes 2-3 (" + HexBytes(std::span(chunk_).subspan(2, 2)) +
                                  ") name record " + Number(Bytes(index));
        if (index >= facts_.RecordCount) {
            Report(TProblemKind::SequenceIndexWrong,
                   named + ", past the " + Number(facts_.RecordCount) + " records of the table");
            return;
        }
        if (index >= facts_.Records)
            return;
        const TRecordHeader header = DecodeRecordHeader(chunk_, index);
        if (header.Type == VideoType && header.Subtype == SequenceSubtype)
            return;
        const auto type = FindRecordType(header.Type);
        Report(TProblemKind::SequenceIndexWrong,
               named + ", " + (type ? "a record of " + std::string(type->Name) : "a record") +
                   " (type " + HexLiteral(header.Type) + ", subtype " + HexLiteral(header.Subtype) +
                   "), not the video record of subtype 0x07 that starts the sequence header");
    }

    // A PES-header record's start code may stand at any of the payload's
    // first five bytes; judged only where the chunk delivered the bytes
    // that could hold it.
    void CheckPesHeader(const TRecordFacts& record)
    {
        const TRecordHeader& header = record.Header;
        if (!IsPesHeaderRecord(header.Type, header.Subtype))
            return;
        const std::size_t wanted = std::min<std::size_t>(PesStartBytes, header.Size);
        const auto start = Delivered(record.Cursor, wanted);
        if (start.size() < wanted || FindPesStart(header, start))
            return;
        const TStreamIds ids = PesStreamIds(header);
        const std::string what = std::string(FindRecordType(header.Type)->Name) + " subtype " +
                                 HexLiteral(header.Subtype) + " payload ";
        std::string wantedText = "00 00 01 and a stream id " + HexBytes(std::span(&ids.First, 1));
        if (ids.Last != ids.First)
            wantedText += "-" + HexBytes(std::span(&ids.Last, 1));
        if (wanted < 4)
            ReportRecord(record, TProblemKind::PesHeaderMissing,
                         what + "of " + Number(header.Size) + " bytes has no room for " +
                             wantedText);
        else
            ReportRecord(record, TProblemKind::PesHeaderMissing,
                         what + "begins " + HexBytes(start.first(4)) + ", not " + wantedText);
    }

    void Report(TProblemKind kind, std::string detail)
    {
        TProblem problem;
        problem.Kind = kind;
        problem.Chunk = facts_.Number;
        problem.FileOffset = facts_.FileOffset;
        problem.Detail = std::move(detail);
        observer_.ProblemFound(problem);
    }

    void ReportRecord(const TRecordFacts& record, TProblemKind kind, std::string detail)
    {
        TProblem problem;
        problem.Kind = kind;
        problem.Chunk = facts_.Number;
        problem.FileOffset = facts_.FileOffset;
        problem.Index = record.Index;
        problem.HeaderOffset = record.HeaderOffset;
        problem.Detail = std::move(detail);
        observer_.ProblemFound(problem);
    }

    const TChunk& chunk_;
    const TChunkPlace& place_;
    const TChunkFacts& facts_;
    std::size_t loaded_; // of the delivered bytes, those in the buffer
    bool payloads_;
    TStreamObserver& observer_;
};

// The chunk whose read failed is not walked: only where it failed is told.
void ReportReadError(const TChunkRead& read, const TChunkPlace& place, TStreamObserver& observer)
{
    TProblem problem;
    problem.Kind = TProblemKind::ReadError;
    problem.Chunk = place.Number;
    problem.FileOffset = place.FileOffsetAt();
    problem.Detail = std::string(std::strerror(read.Error)) + " after " +
                     Number(static_cast<std::int64_t>(read.Delivered)) + " of the chunk's " +
                     Number(ChunkBytes) + " bytes";
    observer.ProblemFound(problem);
}

// A file cut under the walk is told at the chunk whose read met its new end,
// after what the read still brought of it.
void ReportShrink(const TChunkRead::TShrink& shrink, const TChunkPlace& place,
                  TStreamObserver& observer)
{
    TProblem problem;
    problem.Kind = TProblemKind::FileShrank;
    problem.Chunk = place.Number;
    problem.FileOffset = place.FileOffsetAt();
    const std::int64_t end = shrink.StreamEnd;
    problem.Detail = ShrinkText(shrink) + ": the stream now ends " +
                     (end <= 0                ? std::string("before its first chunk")
                      : end % ChunkBytes == 0 ? "after chunk " + Number(end / ChunkBytes - 1)
                                              : "inside chunk " + Number(end / ChunkBytes));
    observer.ProblemFound(problem);
}

// A stream with no byte at all is told at its first chunk, which it lacks.
void ReportEmpty(const TChunkPlace& place, TStreamObserver& observer)
{
    TProblem problem;
    problem.Kind = TProblemKind::StreamEmpty;
    problem.Chunk = place.Number;
    problem.FileOffset = place.FileOffsetAt();
    problem.Detail = "the stream holds no byte";
    observer.ProblemFound(problem);
}

// An archive whose members stop short of its end (a cut member, a header
// that is not one) is told where the stream ends: at the chunk that holds,
// or would hold, the stream's next byte, and where in the file the damage is.
void ReportArchiveDamage(const TArchiveContents& archive, std::int64_t streamLength,
                         TStreamObserver& observer)
{
    if (!archive.Damage)
        return;
    TProblem problem;
    problem.Kind = TProblemKind::ArchiveDamaged;
    problem.Chunk = ChunkNumberAt(streamLength);
    problem.FileOffset = archive.Damage->FileOffset;
    problem.Detail = archive.Damage->Detail;
    observer.ProblemFound(problem);
}

// What every chunk tells: where it is, what the file held of it, and
// whether it is a master chunk (of the Series 3 layout or not).
TChunkFacts PlacedFacts(const TChunk& chunk, const TChunkPlace& place, std::size_t delivered)
{
    TChunkFacts facts;
    facts.Number = place.Number;
    facts.FileOffset = place.FileOffsetAt();
    facts.Delivered = std::min(delivered, ChunkSize);
    // Fewer than 4 bytes hold no record count: the rest of the buffer is an
    // earlier chunk's.
    if (facts.Delivered >= RecordTableOffset) {
        std::copy_n(chunk.begin(), facts.FirstBytes.size(), facts.FirstBytes.begin());
        facts.Master = facts.FirstBytes == MasterChunkSignature;
        facts.Series3 = facts.Master && facts.Delivered >= 8 &&
                        MasterChunkVersion(chunk) >= Series3MasterVersion;
    }
    return facts;
}

// A chunk behind a Series 3 master is counted, not judged.
TChunkFacts TellFragmentChunk(const TChunk& chunk, const TChunkPlace& place, std::size_t delivered,
                              TStreamObserver& observer)
{
    TChunkFacts facts = PlacedFacts(chunk, place, delivered);
    facts.Fragments = true;
    observer.ChunkFound(facts);
    return facts;
}

} // namespace

TChunkFacts AnalyseChunk(const TChunk& chunk, const TChunkPlace& place, std::size_t delivered,
                         TStreamObserver& observer, std::optional<std::size_t> loaded)
{
    TChunkFacts facts = PlacedFacts(chunk, place, delivered);
    const std::size_t inBuffer = std::min(loaded.value_or(facts.Delivered), facts.Delivered);
    if (facts.Delivered >= RecordTableOffset) {
        facts.RecordCount = RecorderRecordCount(chunk);
        facts.EightBitCount = !HasSixteenBitCount(chunk);
        // A zero record count comes first, so only chunks that start with
        // zeros are scanned.
        facts.Zero = facts.Delivered == ChunkSize && inBuffer == ChunkSize &&
                     facts.RecordCount == 0 && AllZero(chunk);
        facts.Records = ListableRecords(facts.RecordCount, facts.Delivered);
    }
    observer.ChunkFound(facts);

    TChunkAnalysis analysis(chunk, place, facts, inBuffer, !loaded.has_value(), observer);
    analysis.ChunkProblems();
    analysis.Records();
    return facts;
}

TWalkEnd WalkStream(TRunStream& stream, std::optional<std::int64_t> count,
                    TStreamObserver& observer, TWalkReads reads)
{
    TWalkEnd end;
    end.TablesOnly = reads == TWalkReads::Tables && stream.ReadsTablesAlone();
    std::int64_t& walked = end.Chunks;
    for (; !count || walked < *count; ++walked) {
        // A stop (Ctrl-C) between chunks ends the walk as a stop inside one does.
        if (walked > 0 && !stream.KeepGoing(walked)) {
            end.Stopped = true;
            break;
        }
        const auto [chunk, read, place] =
            end.TablesOnly ? stream.NextTable(walked) : stream.Next(walked);
        // A read the run's hook cut short is no cut file: its chunk is not
        // told, and the walk ends.
        if (read.Stopped) {
            end.Stopped = true;
            break;
        }
        if (read.Error != 0) {
            ReportReadError(read, place, observer);
            end.ReadError = read.Error;
            break;
        }
        if (read.Delivered == 0) {
            if (read.Shrank)
                ReportShrink(*read.Shrank, place, observer);
            else if (walked == 0 && stream.StreamLength() == 0)
                ReportEmpty(place, observer);
            end.Shrank = read.Shrank;
            end.StreamEnded = true;
            break;
        }
        // The chunks after a Series 3 master chunk hold no record tables to
        // judge; they are still read, so that a stream called not judged was
        // read to its end.
        const TChunkFacts facts =
            end.Series3Master ? TellFragmentChunk(chunk, place, read.Delivered, observer)
                              : AnalyseChunk(chunk, place, read.Delivered, observer, read.Loaded);
        if (facts.Series3 && !end.Series3Master)
            end.Series3Master = TChunkAt{facts.Number, facts.FileOffset};
        if (read.Shrank) {
            ReportShrink(*read.Shrank, place, observer);
            end.Shrank = read.Shrank;
            ++walked;
            end.StreamEnded = true;
            break;
        }
        // A cut chunk ends the stream.
        if (read.Delivered < ChunkSize) {
            ++walked;
            end.StreamEnded = true;
            break;
        }
    }
    // Damage an archive's headers showed when it was opened lies behind its
    // stream: a shrink that cut the stream took it away too, and says so.
    if (const TArchiveContents* archive = stream.Archive();
        archive && end.StreamEnded &&
        !(end.Shrank && end.Shrank->StreamEnd < archive->StreamLength()))
        ReportArchiveDamage(*archive, archive->StreamLength(), observer);
    end.StreamLength = stream.StreamLength();
    end.TableFetch = stream.TableFetch();
    return end;
}

} // namespace ravelin
