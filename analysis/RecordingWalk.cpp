#include "RecordingWalk.h"

#include "base/IntegerText.h"
#include "run/RunStream.h"

#include <algorithm>

namespace ravelin {

TRecordingWalk WalkRecording(const TWalkRequest& request, TStreamObserver& observer,
                             TRunProgress* progress)
{
    TRecordingWalk walk;
    TRunStream::TOpened opened = TRunStream::Open({request.FileName, request.Descriptor},
                                                  request.OffsetText, progress, request.Count);
    if (!opened.Stream) {
        walk.OpenError = opened.Error;
        return walk;
    }
    TRunStream& stream = *opened.Stream;
    // It converted as the stream started.
    walk.FirstChunk = std::max<std::int64_t>(0, StrToInt(request.OffsetText));
    stream.SetTableReads(request.TableDepth, request.TableFetch);
    TSummaryCollector summary;
    TStreamObservers observers;
    observers.Add(summary);
    observers.Add(observer);
    walk.End = WalkStream(stream, request.Count, observers, request.Reads);

    walk.Summary = summary.Summary();
    if (const TArchiveContents* archive = stream.Archive())
        walk.Summary.Archive = *archive;
    walk.Summary.TablesOnly = walk.End.TablesOnly;
    if (walk.End.Stopped)
        walk.Summary.StoppedAt = walk.FirstChunk + walk.End.Chunks;
    walk.BytesRead = stream.BytesRead();
    walk.ChunksHeld = stream.ChunksHeld();
    return walk;
}

} // namespace ravelin
