#pragma once

#include "analysis/RecordingWalk.h"
#include "cli/walks/Recordings.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace ravelin {

// Standard input, as "-" among the FILEs, more than once: one stream, read
// once, as cat - - reads it. Each walk of it after the first begins only
// once the one before it has read as far as it goes, whatever --jobs says,
// and goes on from there: a pipe gives the first its stream and the others
// an empty one, and a regular file, which a walk reads at positions
// without moving its descriptor, is left where the walk's part of it ends.
class TStandardInput {
public:
    explicit TStandardInput(std::span<const TRecording> files);

    // Waits until every walk of standard input before the file at `index`
    // is done; false when a stop came first. At once for any other file.
    bool AwaitTurn(std::size_t index);
    // The walk of the file at `index` is done with standard input.
    void Done(std::size_t index);

    // Where standard input stands before a walk reads it at positions: a
    // regular file that holds bytes; none for a pipe, which moves itself.
    static std::optional<std::int64_t> PositionedStart();
    // After the walk: the descriptor at the first byte it did not walk, or
    // at the end of the file where it walked to the end of the stream.
    static void PlaceAfter(std::int64_t start, const TRecordingWalk& walk);

private:
    std::vector<std::size_t> walks_; // the files that are "-", in order
    std::mutex mutex_;
    std::condition_variable done_;
    std::size_t finished_ = 0; // of walks_, those done, from the first
};

} // namespace ravelin
