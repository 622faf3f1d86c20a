#include "RecordingWalk.h"

#include "base/IntegerText.h"
#include "run/RunStream.h"

#include <algorithm>

namespace ravelin {

// What the walk notes of its stream as it goes, between reads, for SoFar:
// the stream's own state may change within a read (a pipe's archive
// members), where only the walk's thread may look at it.
class TRecordingWalker::TNotes final : public TStreamObserver {
public:
    explicit TNotes(std::string_view offsetText)
    {
        std::int32_t offset = 0;
        FirstChunk = TryStrToInt(offsetText, offset) ? std::max(offset, 0) : 0;
    }

    void ChunkFound(const TChunkFacts& chunk) override
    {
        if (chunk.Series3 && !Series3Master)
            Series3Master = TChunkAt{chunk.Number, chunk.FileOffset};
        if (Stream)
            NoteArchive();
    }
    bool TakesRecords() const noexcept override { return false; }

    // Copied only when it changed: once for a file's archive, whose members
    // are read as it opens, and as a pipe's come.
    void NoteArchive()
    {
        const TArchiveContents* archive = Stream->Archive();
        if (!archive)
            return;
        const auto held = [](const TArchiveContents& contents) {
            return contents.Members.empty() ? 0 : contents.Members.back().Held;
        };
        if (!Archive || Archive->Members.size() != archive->Members.size() ||
            held(*Archive) != held(*archive) ||
            Archive->Damage.has_value() != archive->Damage.has_value())
            Archive = *archive;
    }

    const TRunStream* Stream = nullptr; // while it is open
    std::int64_t FirstChunk = 0;
    bool TablesOnly = false;
    std::optional<std::int64_t> ChunksHeld;
    std::optional<TChunkAt> Series3Master;
    std::optional<TArchiveContents> Archive;
};

TRecordingWalker::TRecordingWalker(const TWalkRequest& request, TStreamObserver& observer,
                                   TRunProgress* progress)
    : request_(request), progress_(progress), notes_(std::make_unique<TNotes>(request.OffsetText))
{
    observers_.Add(summary_);
    observers_.Add(observer);
    observers_.Add(*notes_);
}

TRecordingWalker::~TRecordingWalker() = default;

TRecordingWalk TRecordingWalker::Walk()
{
    TRecordingWalk walk;
    TRunStream::TOpened opened = TRunStream::Open({request_.FileName, request_.Descriptor},
                                                  request_.OffsetText, progress_, request_.Count);
    if (!opened.Stream) {
        walk.OpenError = opened.Error;
        ended_ = walk;
        return walk;
    }
    stream_ = std::move(opened.Stream);
    TRunStream& stream = *stream_;
    notes_->Stream = stream_.get();
    // It converted as the stream started.
    walk.FirstChunk = std::max<std::int64_t>(0, StrToInt(request_.OffsetText));
    stream.SetTableReads(request_.TableDepth, request_.TableFetch);
    notes_->FirstChunk = walk.FirstChunk;
    notes_->TablesOnly = request_.Reads == TWalkReads::Tables && stream.ReadsTablesAlone();
    notes_->ChunksHeld = stream.ChunksHeld();
    notes_->NoteArchive();
    walk.End = WalkStream(stream, request_.Count, observers_, request_.Reads);

    walk.Summary = summary_.Summary();
    if (const TArchiveContents* archive = stream.Archive())
        walk.Summary.Archive = *archive;
    walk.Summary.TablesOnly = walk.End.TablesOnly;
    if (walk.End.Stopped)
        walk.Summary.StoppedAt = walk.FirstChunk + walk.End.Chunks;
    walk.BytesRead = stream.BytesRead();
    walk.ChunksHeld = stream.ChunksHeld();
    ended_ = walk;
    notes_->Stream = nullptr;
    stream_.reset();
    return walk;
}

TRecordingWalk TRecordingWalker::SoFar() const
{
    if (ended_)
        return *ended_;
    // Every chunk walked was told (ChunkFound); the one being read was not.
    TRecordingWalk walk;
    walk.Summary = summary_.Summary();
    walk.Summary.Archive = notes_->Archive;
    walk.Summary.TablesOnly = notes_->TablesOnly;
    walk.FirstChunk = notes_->FirstChunk;
    walk.End.Chunks = walk.Summary.Chunks;
    walk.End.Stopped = true;
    walk.End.TablesOnly = notes_->TablesOnly;
    walk.End.Series3Master = notes_->Series3Master;
    walk.Summary.StoppedAt = walk.FirstChunk + walk.End.Chunks;
    walk.ChunksHeld = notes_->ChunksHeld;
    return walk;
}

TRecordingWalk WalkRecording(const TWalkRequest& request, TStreamObserver& observer,
                             TRunProgress* progress)
{
    TRecordingWalker walker(request, observer, progress);
    return walker.Walk();
}

} // namespace ravelin
