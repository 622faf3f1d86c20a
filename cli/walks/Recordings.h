#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ravelin {

// One stream a walk over a shelf takes: a FILE as given, or a recording
// found under a directory given.
struct TRecording {
    std::string Name;
    // Its length, for a regular file; none for pipes, devices and what
    // cannot be looked at (its walk says why).
    std::optional<std::int64_t> Bytes;
    // The system's error number for a folder under a directory given that
    // could not be opened or read: the entry stands for it, and is walked
    // as a file that does not open.
    int OpenError = 0;
    // A directory under which no recording was found: the entry says so
    // (NoRecordingsText).
    bool Empty = false;
};

// What a directory without recordings says: "no recordings (*.ty, ...)
// under it".
std::string NoRecordingsText();

// The recordings the arguments stand for, in their order (a shelf may hold
// a hundred thousand, each kept until its walk): a directory stands
// for the regular files under it whose names end as a recording's
// (RecordingEndings), found recursively and in name order, and for each
// folder under it that could not be opened or read; anything else stands for
// itself, a name that does not exist included.
std::vector<TRecording> FindRecordings(std::span<const std::string> arguments);

// Whether the arguments name more than one stream, or a directory: then each
// line and object says which file it is about.
bool IsShelf(std::span<const std::string> arguments);

} // namespace ravelin
