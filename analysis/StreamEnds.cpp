/*
 * Answers quick questions about a recording file without walking all of it: how many chunks it
 * holds and where media first appears, which stream chunk holds a given file byte, and which
 * Series 3 master a chunk lies behind. Each entry point first checks that the path names a regular
 * file. It then opens a TRunStream at a chosen chunk and reads only as many chunks as the question
 * needs. Series3TableChunk builds on Series3MasterOf and scans forward from the master it finds.
 */
#include "StreamEnds.h"

#include "analysis/RecordingWalk.h"
#include "interfaces/RunProgress.h"
#include "run/RunStream.h"
#include "stream/Chunk.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ravelin {
namespace {

// Ends the walk once the first media chunk is found.
class TEndsProgress final : public TRunProgress, public TStreamObserver {
public:
    // The walk asks this between steps, so it ends as soon as ChunkFound has recorded a media
    // chunk.
    bool KeepGoing(const TRunProgressFacts&) override { return !FirstMedia; }
    void ChunkFound(const TChunkFacts& chunk) override
    {
        // A media chunk is one that is not a master, not a Series 3 fragment chunk, and lists at
        // least one record. The has-value check keeps the first such chunk, even when that is
        // chunk 0.
        if (!FirstMedia && !chunk.Master && !chunk.Fragments && chunk.Records > 0)
            FirstMedia = chunk.Number;
    }
    // Without records, a TStreamObservers holding this observer skips RecordFound calls for it.
    bool TakesRecords() const noexcept override { return false; }

    std::optional<std::int64_t> FirstMedia;
};

// Only a regular file is looked into: a pipe's data would be taken from the
// run that reads it, and a FIFO would be waited on.
bool RegularFile(std::string_view fileName)
{
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(fileName), error);
}

} // namespace

TStreamEnds FindStreamEnds(std::string_view fileName)
{
    TStreamEnds ends;
    if (!RegularFile(fileName))
        return ends;
    TEndsProgress progress;
    // The same object is passed twice: as the run's progress, whose KeepGoing can end the walk,
    // and as the observer told of each chunk.
    const TRecordingWalk walk = WalkRecording(
        {fileName, -1, "0", FirstMediaSearch, TWalkReads::Whole}, progress, &progress);
    // On an open failure only the system's message is filled in, and Chunks and FirstMediaChunk
    // stay empty.
    if (walk.OpenError != 0) {
        ends.OpenFailure = std::strerror(walk.OpenError);
        return ends;
    }
    ends.Chunks = walk.ChunksHeld;
    ends.FirstMediaChunk = progress.FirstMedia;
    return ends;
}

std::optional<std::int64_t> ChunkAtFileOffset(std::string_view fileName, std::int64_t fileOffset)
{
    // Same lookup as StreamByteAtFileOffset, without the position inside the chunk.
    if (const auto byte = StreamByteAtFileOffset(fileName, fileOffset))
        return byte->Chunk;
    return std::nullopt;
}

std::optional<TStreamByte> StreamByteAtFileOffset(std::string_view fileName,
                                                  std::int64_t fileOffset)
{
    // A negative offset, or a path that is not a regular file, gives no answer.
    if (fileOffset < 0 || !RegularFile(fileName))
        return std::nullopt;
    const auto stream = TRunStream::Open({fileName}, "0", nullptr, std::nullopt).Stream;
    if (!stream)
        return std::nullopt;
    const auto at = [](std::int64_t streamOffset) {
        // With ChunkBytes at 131072, stream offset 300000 gives InChunk 300000 - 262144 = 37856.
        return TStreamByte{ChunkNumberAt(streamOffset), streamOffset % ChunkBytes};
    };
    // Outside an archive, file offsets and stream offsets are the same.
    if (!stream->Archive())
        return at(fileOffset);
    // An archive's member headers are read as its stream is: read on until
    // the member that holds the byte is known, or the stream ends.
    for (std::int64_t index = 0;; ++index) {
        // Each read can add members to the archive's list, so the list is searched again after
        // every chunk.
        const TChunkRead read = stream->Next(index).Read;
        // Only members with Part set hold stream bytes, and a byte matches when it lies in
        // [FileOffset, FileOffset + Held).
        for (const TArchiveMember& member : stream->Archive()->Members)
            if (member.Part && fileOffset >= member.FileOffset &&
                fileOffset < member.FileOffset + member.Held)
                return at(member.StreamOffset + (fileOffset - member.FileOffset));
        // A short or failed read means no later member will appear, so an offset found in no
        // member gives none.
        if (read.Delivered < ChunkSize || read.Error != 0)
            break;
    }
    return std::nullopt;
}

std::optional<TChunkAt> Series3MasterOf(std::string_view fileName, std::int64_t chunk)
{
    // Chunk 0 has no master before it, so it and negative chunks give none.
    if (chunk <= 0 || !RegularFile(fileName))
        return std::nullopt;
    // Chunk 0, and the master of the chunk's part when that is another.
    std::vector<std::int64_t> masters{0};
    // With an interval of 4096, chunk 5000 gives part 4096, so the candidates are {0, 4096}. Chunk
    // 4096 is itself a part start, so only 0 is tried.
    if (const std::int64_t part = chunk / MasterChunkInterval * MasterChunkInterval;
        part > 0 && part < chunk)
        masters.push_back(part);
    // Candidates are tried in order, chunk 0 first, and the first one that qualifies wins.
    for (const std::int64_t master : masters) {
        const auto stream =
            TRunStream::Open({fileName}, std::to_string(master), nullptr, std::int64_t{1}).Stream;
        if (!stream)
            return std::nullopt;
        const TQueuedChunk read = stream->Next(0);
        // Needs at least 8 delivered bytes: the signature plus a version of at least
        // Series3MasterVersion. This is the same test the walk uses to set Series3.
        if (read.Read.Error == 0 && read.Read.Delivered >= 8 &&
            std::equal(MasterChunkSignature.begin(), MasterChunkSignature.end(),
                       read.Chunk.begin()) &&
            MasterChunkVersion(read.Chunk) >= Series3MasterVersion)
            return TChunkAt{master, read.Place.FileOffsetAt()};
    }
    return std::nullopt;
}

std::optional<TSeries3Table> Series3TableChunk(std::string_view fileName, std::int64_t first,
                                               std::int64_t last, bool recorderCount)
{
    // The master is looked up for `last`, so it may lie behind later chunks of the range.
    const auto master = Series3MasterOf(fileName, last);
    if (!master)
        return std::nullopt;
    // Scanning starts just after the master, and never before `first`.
    const std::int64_t from = std::max(first, master->Number + 1);
    constexpr std::int64_t Looked = 64;
    // Reads at most 64 chunks. For example, first 10, last 20 and master 0 give from 10 and a
    // count of 11.
    const auto stream = TRunStream::Open({fileName}, std::to_string(from), nullptr,
                                         std::min(last - from + 1, Looked))
                            .Stream;
    for (std::int64_t index = 0; stream && from + index <= last && index < Looked; ++index) {
        const TQueuedChunk read = stream->Next(index);
        // A failed read, or too few bytes to hold a count, ends the scan.
        if (read.Read.Error != 0 || read.Read.Delivered < RecordTableOffset)
            break;
        const std::uint32_t count =
            recorderCount ? RecorderRecordCount(read.Chunk) : RecordCount(read.Chunk);
        // The first chunk whose count is nonzero and no more than MaxRecordCount is taken as a
        // table.
        if (count > 0 && count <= MaxRecordCount)
            return TSeries3Table{from + index, *master};
    }
    return std::nullopt;
}

} // namespace ravelin
