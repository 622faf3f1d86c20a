#include "StreamEnds.h"

#include "analysis/RecordingWalk.h"
#include "interfaces/RunProgress.h"
#include "run/RunStream.h"
#include "stream/Chunk.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace ravelin {
namespace {

// Ends the walk once the first media chunk is found.
class TEndsProgress final : public TRunProgress, public TStreamObserver {
public:
    bool KeepGoing(const TRunProgressFacts&) override { return !FirstMedia; }
    void ChunkFound(const TChunkFacts& chunk) override
    {
        if (!FirstMedia && !chunk.Master && !chunk.Fragments && chunk.Records > 0)
            FirstMedia = chunk.Number;
    }

    std::optional<std::int64_t> FirstMedia;
};

// Only a regular file is looked into: a pipe's data would be taken from the
// run that reads it, and a FIFO would be waited on.
bool RegularFile(std::string_view fileName)
{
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
    const TRecordingWalk walk = WalkRecording(
        {fileName, -1, "0", FirstMediaSearch, TWalkReads::Whole}, progress, &progress);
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
    if (fileOffset < 0 || !RegularFile(fileName))
        return std::nullopt;
    const auto stream = TRunStream::Open({fileName}, "0", nullptr, std::nullopt).Stream;
    if (!stream)
        return std::nullopt;
    if (!stream->Archive())
        return ChunkNumberAt(fileOffset);
    // An archive's member headers are read as its stream is: read on until
    // the member that holds the byte is known, or the stream ends.
    for (std::int64_t index = 0;; ++index) {
        const TChunkRead read = stream->Next(index).Read;
        for (const TArchiveMember& member : stream->Archive()->Members)
            if (member.Part && fileOffset >= member.FileOffset &&
                fileOffset < member.FileOffset + member.Held)
                return ChunkNumberAt(member.StreamOffset + (fileOffset - member.FileOffset));
        if (read.Delivered < ChunkSize || read.Error != 0)
            break;
    }
    return std::nullopt;
}

} // namespace ravelin
