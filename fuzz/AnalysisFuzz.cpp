// The walk that --check and --summary make, over an arbitrary stream from a
// regular file or a pipe: everything is told in stream order, every problem
// names a chunk and record that were walked, the summary adds up to what was
// told, the verdict rests on it, a pipe tells exactly what the same bytes in
// a regular file tell, and a walk of the record tables alone tells all they
// show as the full walk does.
#include "fuzz/FuzzTarget.h"
#include "fuzz/StreamInputs.h"

#include "analysis/RecordingWalk.h"
#include "analysis/StreamSummary.h"
#include "analysis/Verdict.h"
#include "base/IntegerText.h"
#include "run/RunStream.h"
#include "stream/StreamSource.h"
#include "stream/TarArchive.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace ravelin;

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

// By type and then subtype, the order of the summary's types.
constexpr std::size_t TypeIndex(std::uint8_t type, std::uint8_t subtype) noexcept
{
    return std::size_t{type} * 16 + subtype;
}

// Checks the order of what the walk tells and keeps the totals the summary
// must reach, and, for a walk to be compared with another, every fact in a
// form two walks can be compared by.
class TWalkChecker final : public TStreamObserver {
public:
    using TEvent = std::tuple<int, std::int64_t, std::int64_t, std::uint64_t, std::string>;

    // cut: the file was cut under the walk, which may tell a shrink.
    TWalkChecker(std::int64_t firstChunk, bool keepEvents, bool cut)
        : nextChunk_(firstChunk), keepEvents_(keepEvents), cut_(cut)
    {
    }

    void ChunkFound(const TChunkFacts& chunk) override
    {
        Require(!cutSeen_ && !shrank_); // a cut chunk is the last
        Require(chunk.Number == nextChunk_++);
        // A .ty's chunk lies at its stream offset, an archive's behind tar headers.
        const std::int64_t streamOffset = chunk.Number * static_cast<std::int64_t>(ChunkSize);
        Require(chunk.FileOffset == streamOffset ||
                (chunk.FileOffset > streamOffset &&
                 chunk.FileOffset % static_cast<std::int64_t>(TarBlockSize) == 0 &&
                 chunk.FileOffset > lastFileOffset_));
        lastFileOffset_ = chunk.FileOffset;
        Require(chunk.Delivered >= 1 && chunk.Delivered <= ChunkSize);
        Require(chunk.Records == ListableRecords(chunk.RecordCount, chunk.Delivered));
        Require(!chunk.Zero || (!chunk.Cut() && chunk.RecordCount == 0));
        Require(!chunk.EightBitCount || chunk.RecordCount <= 0xFF);
        cutSeen_ = chunk.Cut();
        chunk_ = chunk;
        nextRecord_ = 0;
        recordsSeen_ = false;
        lastChunkProblem_ = -1;
        cursor_ = FirstPayloadOffset(chunk.RecordCount);
        ++Chunks;
        MasterChunks += chunk.Master;
        CutChunks += chunk.Cut();
        if (keepEvents_)
            Events.emplace_back(0, chunk.Number, static_cast<std::int64_t>(chunk.Delivered),
                                chunk.RecordCount, "");
    }

    void RecordFound(const TRecordFacts& record) override
    {
        Require(Chunks > 0 && record.ChunkNumber == chunk_.Number);
        Require(record.ChunkFileOffset == chunk_.FileOffset);
        Require(record.Index == nextRecord_++ && record.Index < chunk_.Records);
        Require(!record.Pts || *record.Pts < (std::uint64_t{1} << 33));
        const std::uint8_t type = record.Header.Type;
        const bool media = IsAudioOrVideo(type);
        Require(!record.Pts || media);
        if (media) {
            Require(record.Cursor == cursor_);
            cursor_ += record.Header.Size;
        }
        recordsSeen_ = true;
        record_ = record;
        ++Records;
        auto& kind = type == VideoType ? Video : type == AudioType ? Audio : Other;
        kind.Records += 1;
        kind.Bytes += PayloadBytes(record.Header);
        if (record.Pts) {
            kind.PtsMin = std::min(kind.PtsMin.value_or(*record.Pts), *record.Pts);
            kind.PtsMax = std::max(kind.PtsMax.value_or(*record.Pts), *record.Pts);
        }
        auto& typeTotals = Types[TypeIndex(type, record.Header.Subtype)];
        typeTotals.first += 1;
        typeTotals.second += PayloadBytes(record.Header);
        if (keepEvents_)
            Events.emplace_back(1, static_cast<std::int64_t>(record.Index), record.Cursor,
                                record.Pts.value_or(~std::uint64_t{0}), "");
    }

    void ProblemFound(const TProblem& problem) override
    {
        // Archive damage is told where the stream ended, after its last chunk
        // or inside it, and at the damage's place in the file.
        if (problem.Kind == TProblemKind::ArchiveDamaged) {
            Require(!archiveDamaged_ && problem.Chunk >= 0 && problem.Chunk <= nextChunk_ &&
                    problem.FileOffset >= 0 && !problem.Detail.empty());
            archiveDamaged_ = true;
            ++Problems[static_cast<std::size_t>(problem.Kind)];
            if (keepEvents_)
                Events.emplace_back(2 + static_cast<int>(problem.Kind), problem.Chunk,
                                    problem.FileOffset, 0, problem.Detail);
            return;
        }
        Require(!archiveDamaged_ && !empty_ && !shrank_);
        // A cut under the walk is told once, last, at the chunk it cut, or
        // at the one it took away.
        if (problem.Kind == TProblemKind::FileShrank) {
            Require(cut_ && (problem.Chunk == nextChunk_ || problem.Chunk == nextChunk_ - 1) &&
                    !problem.Detail.empty());
            shrank_ = true;
            ++Problems[static_cast<std::size_t>(problem.Kind)];
            return;
        }
        // An empty stream is told at its first chunk, which it lacks, and
        // ends the walk; a file in memory cannot shrink.
        if (problem.Kind == TProblemKind::StreamEmpty) {
            Require(Chunks == 0 && problem.Chunk == nextChunk_ && !problem.Detail.empty());
            empty_ = true;
            ++Problems[static_cast<std::size_t>(problem.Kind)];
            if (keepEvents_)
                Events.emplace_back(2 + static_cast<int>(problem.Kind), problem.Chunk,
                                    problem.FileOffset, 0, problem.Detail);
            return;
        }
        Require(Chunks > 0 && problem.Chunk == chunk_.Number);
        Require(problem.FileOffset == chunk_.FileOffset);
        Require(!problem.Detail.empty());
        const auto kind = static_cast<int>(problem.Kind);
        if (Problem(problem.Kind).Place == TProblemPlace::Record) {
            // It follows the record it belongs to.
            Require(recordsSeen_ && problem.Index == record_.Index);
            Require(problem.Index < chunk_.Records);
            Require(problem.HeaderOffset == record_.HeaderOffset);
            const bool media = IsAudioOrVideo(record_.Header.Type);
            switch (problem.Kind) {
            case TProblemKind::PayloadOverrun:
                Require(media && record_.Cursor + std::int64_t{record_.Header.Size} >
                                     static_cast<std::int64_t>(ChunkSize));
                Require(!overrunSeen_[chunk_.Number]);
                overrunSeen_[chunk_.Number] = true;
                break;
            case TProblemKind::PesHeaderMissing: Require(media); break;
            default: Require(!media);
            }
        } else {
            // A chunk's own problems come before its records', each kind once.
            Require(!recordsSeen_ && kind > lastChunkProblem_);
            lastChunkProblem_ = kind;
            switch (problem.Kind) {
            case TProblemKind::FileCut: Require(chunk_.Cut()); break;
            case TProblemKind::TableTooLarge:
                Require(!chunk_.Master && !chunk_.EightBitCount &&
                        chunk_.RecordCount > MaxRecordCount);
                break;
            case TProblemKind::SequenceIndexWrong:
                Require(!chunk_.Master && !chunk_.EightBitCount &&
                        chunk_.RecordCount <= MaxRecordCount);
                break;
            case TProblemKind::MasterChunkMisplaced:
                Require(chunk_.Master && chunk_.Number % MasterChunkInterval != 0);
                break;
            default: Require(chunk_.Zero);
            }
        }
        ++Problems[static_cast<std::size_t>(kind)];
        if (keepEvents_)
            Events.emplace_back(2 + kind, static_cast<std::int64_t>(problem.Index),
                                problem.HeaderOffset, 0, problem.Detail);
    }

    std::int64_t Chunks = 0;
    std::int64_t MasterChunks = 0;
    std::int64_t CutChunks = 0;
    std::int64_t Records = 0;
    TMediaTotals Video;
    TMediaTotals Audio;
    TMediaTotals Other;
    // Records and bytes by TypeIndex: a flat table, where a map was searched
    // for every record.
    std::vector<std::pair<std::int64_t, std::uint64_t>> Types =
        std::vector<std::pair<std::int64_t, std::uint64_t>>(std::size_t{256} * 16);
    std::array<std::int64_t, ProblemTable.size()> Problems{};
    std::vector<TEvent> Events;

private:
    std::int64_t nextChunk_;
    bool keepEvents_;
    bool cut_;
    bool shrank_ = false;
    TChunkFacts chunk_;
    TRecordFacts record_;
    std::size_t nextRecord_ = 0;
    bool recordsSeen_ = false;
    bool cutSeen_ = false;
    bool archiveDamaged_ = false;
    bool empty_ = false;
    std::int64_t lastFileOffset_ = -1;
    int lastChunkProblem_ = -1;
    std::int64_t cursor_ = 0;
    std::map<std::int64_t, bool> overrunSeen_;
};

bool SameMedia(const TMediaTotals& summed, const TMediaTotals& told)
{
    return summed.Records == told.Records && summed.Bytes == told.Bytes &&
           summed.PtsMin == told.PtsMin && summed.PtsMax == told.PtsMax;
}

void RequireSummary(const TStreamSummary& summary, const TWalkChecker& told)
{
    Require(summary.Chunks == told.Chunks && summary.MasterChunks == told.MasterChunks);
    Require(summary.CutChunks == told.CutChunks && summary.CutChunks <= 1);
    Require(summary.Records == told.Records);
    Require(SameMedia(told.Video, summary.Video) && SameMedia(told.Audio, summary.Audio));
    Require(summary.OtherRecords == told.Other.Records);
    Require(summary.Problems == told.Problems);
    std::size_t typesTold = 0;
    std::int64_t typeRecords = 0;
    for (const TTypeTotals& totals : summary.Types) {
        // Every type told, in order, and no other.
        const std::size_t index = TypeIndex(totals.Type, totals.Subtype);
        Require(totals.Subtype < 16 && index >= typesTold && totals.Records > 0);
        for (; typesTold < index; ++typesTold)
            Require(told.Types[typesTold].first == 0);
        Require(told.Types[index] == std::pair(totals.Records, totals.Bytes));
        typeRecords += totals.Records;
        ++typesTold;
    }
    for (; typesTold < told.Types.size(); ++typesTold)
        Require(told.Types[typesTold].first == 0);
    Require(typeRecords == summary.Records);
    const auto duration = summary.DurationSeconds();
    const bool anyPts = told.Video.PtsMin || told.Audio.PtsMin;
    Require(duration.has_value() == anyPts && (!duration || *duration >= 0));
}

// What a quick walk must tell as the full one does: every chunk and record,
// and every problem but pes-header-missing, which only the payloads show.
class TTableFacts final : public TStreamObserver {
public:
    void ChunkFound(const TChunkFacts& chunk) override
    {
        Events.emplace_back(0, chunk.Number, static_cast<std::int64_t>(chunk.Delivered),
                            chunk.RecordCount, chunk.Zero ? "zero" : "");
    }
    void RecordFound(const TRecordFacts& record) override
    {
        Events.emplace_back(1, static_cast<std::int64_t>(record.Index), record.Cursor,
                            record.TimestampNs, "");
    }
    void ProblemFound(const TProblem& problem) override
    {
        if (!OnlyPayloadsShow(problem.Kind))
            Events.emplace_back(2 + static_cast<int>(problem.Kind), problem.Chunk,
                                problem.FileOffset, problem.Index, problem.Detail);
    }

    std::vector<TWalkChecker::TEvent> Events;
};

struct TWalked {
    std::int64_t Chunks = 0;
    std::size_t Work = 0; // records and problems told
    std::vector<TWalkChecker::TEvent> Events;
    std::vector<TWalkChecker::TEvent> TableEvents;
};

// Opens the file, cuts it (its length taken when it opened stays the
// source's), then walks it as WalkRecording does.
TRecordingWalk WalkCut(const fuzz::TStreamFile& file, const fuzz::TAnalysisFrame& frame,
                       TWalkReads reads, TStreamObserver& observer, TRunProgress& progress)
{
    TRunStream::TOpened opened =
        TRunStream::Open({file.Name(), -1}, frame.OffsetText, &progress, frame.Count);
    Require(opened.Stream != nullptr);
    struct stat status {};
    Require(::fstat(file.Descriptor(), &status) == 0);
    const auto cut =
        static_cast<off_t>(*frame.Cut % (static_cast<std::uint64_t>(status.st_size) + 1));
    Require(::ftruncate(file.Descriptor(), cut) == 0);
    TRunStream& stream = *opened.Stream;
    stream.SetTableReads(frame.Depth, frame.Fetch);
    TRecordingWalk walk;
    walk.FirstChunk = std::max<std::int64_t>(0, StrToInt(frame.OffsetText));
    TSummaryCollector summary;
    TStreamObservers observers;
    observers.Add(summary);
    observers.Add(observer);
    walk.End = WalkStream(stream, frame.Count, observers, reads);
    walk.Summary = summary.Summary();
    if (const TArchiveContents* archive = stream.Archive())
        walk.Summary.Archive = *archive;
    walk.Summary.TablesOnly = walk.End.TablesOnly;
    return walk;
}

TWalked Walk(const fuzz::TFramedStream& stream, bool pipe, const fuzz::TAnalysisFrame& frame,
             TWalkReads reads = TWalkReads::Whole, bool cut = false)
{
    const fuzz::TStreamFile file(stream, pipe ? fuzz::TStreamOrigin::Pipe
                                              : fuzz::TStreamOrigin::MemoryFile);
    if (!file.Ready())
        std::abort();
    // A file that says it is empty is read as a stream (some that say so hold
    // data): only a file of some length is read at positions.
    struct stat status {};
    const bool positioned = !pipe && ::stat(file.Name().c_str(), &status) == 0 &&
                            ReadAtPositions(S_ISREG(status.st_mode), status.st_size);
    // ravelin-dump always gives its walk a hook (Ctrl-C), and with one the
    // source opens without waiting and waits for a pipe's data in slices.
    fuzz::TGoingOn progress;
    const std::int64_t offset = StrToInt(frame.OffsetText);
    // Only the walks of an input for a pipe are compared, the pipe's and the file's.
    TWalkChecker checker(std::max<std::int64_t>(0, offset), frame.Pipe, cut);
    TTableFacts tables;
    TStreamObservers observers;
    observers.Add(checker);
    observers.Add(tables);
    TRecordingWalk walk;
    if (cut) {
        walk = WalkCut(file, frame, reads, observers, progress);
    } else {
        TWalkRequest request{file.Name(), -1, frame.OffsetText, frame.Count, reads};
        request.TableDepth = frame.Depth;
        request.TableFetch = frame.Fetch;
        walk = WalkRecording(request, observers, &progress);
    }
    Require(walk.End.TablesOnly == (reads == TWalkReads::Tables && positioned));
    Require(walk.OpenError == 0);
    const std::int64_t walked = walk.End.Chunks;
    Require(walked == checker.Chunks && (!frame.Count || walked <= *frame.Count));
    RequireSummary(walk.Summary, checker);
    const std::int64_t problems =
        std::accumulate(checker.Problems.begin(), checker.Problems.end(), std::int64_t{0});
    // Sound only for chunks read with nothing found in them; damaged only
    // where something was.
    const TVerdict verdict = JudgeRecording(walk);
    Require(verdict.Kind != TVerdictKind::Sound || (problems == 0 && walked > 0));
    Require(verdict.Kind != TVerdictKind::Damaged || problems > 0);
    return {walked, static_cast<std::size_t>(checker.Records + problems), std::move(checker.Events),
            std::move(tables.Events)};
}

} // namespace

std::size_t ravelin::fuzz::RunFuzzInput(std::span<const std::uint8_t> data)
{
    const auto frame = AnalysisFrame(data);
    if (!frame)
        return 0;
    const auto stream = TFramedStream::Read(data.subspan(frame->HeaderSize));
    if (!stream)
        return 0;
    const TWalked walked = Walk(*stream, frame->Pipe, *frame);
    // What a pipe delivers is what the file holds.
    const TWalked file = frame->Pipe ? Walk(*stream, false, *frame) : walked;
    if (frame->Pipe)
        Require(walked.Chunks == file.Chunks && walked.Events == file.Events);
    // And a walk of the file's record tables alone tells what they show.
    const TWalked quick = Walk(*stream, false, *frame, TWalkReads::Tables);
    Require(quick.Chunks == file.Chunks && quick.TableEvents == file.TableEvents);
    // And with the file cut under both, it meets the cut where the full walk does.
    if (frame->Cut) {
        const TWalked cutFull = Walk(*stream, false, *frame, TWalkReads::Whole, true);
        const TWalked cutQuick = Walk(*stream, false, *frame, TWalkReads::Tables, true);
        Require(cutQuick.Chunks == cutFull.Chunks && cutQuick.TableEvents == cutFull.TableEvents);
    }
    return walked.Work;
}
