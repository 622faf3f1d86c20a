#pragma once

#include "RichEditFormats.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ravelin::richedit {

// What the user's latest edits removed, kept for their undo: Qt's undo
// brings the characters back with their document formats, not with the
// range formats the RichEdit1 model holds.
class TRemovedRuns {
public:
    // One removal; Lines[i] holds line i of the removed range from column 0.
    struct TRemoved {
        std::int64_t From = 0;
        std::int64_t Length = 0;
        std::vector<TLine> Lines;
    };

    // Keeps the runs of the lines' range from (firstLine, firstColumn) to
    // (tailLine, tailColumn), which the document counts as [from, from +
    // length).
    void Keep(std::span<const TLine> lines, std::size_t firstLine, std::int32_t firstColumn,
              std::size_t tailLine, std::int32_t tailColumn, std::int64_t from,
              std::int64_t length);
    // The latest removal, when an undo brought it back: length characters
    // at from, over this many lines. It is no longer kept then.
    std::optional<TRemoved> TakeUndone(std::int64_t from, std::int64_t length,
                                       std::size_t lineCount);
    void Clear() { removed_.clear(); }

private:
    std::vector<TRemoved> removed_; // the latest last
};

} // namespace ravelin::richedit
