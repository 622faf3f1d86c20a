#pragma once

#include "analysis/StreamObserver.h"
#include "analysis/StreamSummary.h"
#include "analysis/StreamWalk.h"
#include "interfaces/RunProgress.h"
#include "stream/PageFetch.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace ravelin {

// What one walk over a recording reads: a file by its name, or a descriptor
// already open (standard input for "-") that the name still stands for;
// from the chunk the offset text gives, `Count` chunks or to the end.
struct TWalkRequest {
    std::string_view FileName;
    int Descriptor = -1;
    std::string_view OffsetText = "0";
    std::optional<std::int64_t> Count;
    // Every byte, or the record tables alone where the file can be read at
    // positions (a quick walk).
    TWalkReads Reads = TWalkReads::Whole;
    // For a quick walk, how many of its reads are kept in flight, and by
    // what means; where several walk at once, TableReadDepth and
    // TableFetchKind give each its share.
    std::size_t TableDepth = TableReadsInFlight;
    TFetchKind TableFetch = TFetchKind::Uring;
};

// What a walk over a recording found, beside what its observer was told:
// what every front end needs to judge the file and sum it up.
struct TRecordingWalk {
    // The system's error number when the file did not open: nothing else is
    // set then.
    int OpenError = 0;
    // What the stream holds, as far as it was walked, a .tmf archive's
    // members included.
    TStreamSummary Summary;
    // How the walk ended: the chunks walked, a failed read, a stop, the
    // Series 3 master.
    TWalkEnd End;
    std::int64_t FirstChunk = 0; // the offset's chunk, 0 for a negative offset
    std::int64_t BytesRead = 0;  // from the file, the offset skipped included
    // The chunks the file holds from the offset on, once the walk began:
    // none for a pipe.
    std::optional<std::int64_t> ChunksHeld;
};

// Opens the recording, walks it and tells the observer everything it finds
// (see WalkStream), asking progress, when given, before each chunk after
// the first and while it waits for a pipe's data. An offset text that does
// not convert raises EConvertError once the file is open, before anything is
// read.
TRecordingWalk WalkRecording(const TWalkRequest& request, TStreamObserver& observer,
                             TRunProgress* progress);

// The same walk, as an object whose findings can be looked at before it
// ends: by another thread, while the walk waits in a call that may never
// return (between the progress hook's BlockingBegins and BlockingEnds, when
// the walk touches nothing of its own), so that a stop need not wait for a
// read of a hung file system.
class TRecordingWalker {
public:
    // The request's texts, the observer and the hook outlive the walker.
    TRecordingWalker(const TWalkRequest& request, TStreamObserver& observer,
                     TRunProgress* progress);
    TRecordingWalker(const TRecordingWalker&) = delete;
    TRecordingWalker& operator=(const TRecordingWalker&) = delete;
    ~TRecordingWalker();

    // Opens the recording and walks it, as WalkRecording does; once.
    TRecordingWalk Walk();
    // What the walk found: once it ended (its stream's teardown aside), all
    // of it; before, what it found so far, as a walk stopped before the
    // chunk it reads ends.
    TRecordingWalk SoFar() const;

private:
    class TNotes;

    TWalkRequest request_;
    TRunProgress* progress_;
    TSummaryCollector summary_;
    std::unique_ptr<TNotes> notes_;
    TStreamObservers observers_;
    std::unique_ptr<TRunStream> stream_; // while it is open
    std::optional<TRecordingWalk> ended_;
};

} // namespace ravelin
