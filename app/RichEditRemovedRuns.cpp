/*
 * Keeps the runs of up to eight recent removals and hands the latest back when an undo restores
 * exactly its characters, so they take their range formats again.
 */
#include "RichEditRemovedRuns.h"

#include <utility>

namespace ravelin::richedit {

void TRemovedRuns::Keep(std::span<const TLine> lines, std::size_t firstLine,
                        std::int32_t firstColumn, std::size_t tailLine, std::int32_t tailColumn,
                        std::int64_t from, std::int64_t length)
{
    // Undo goes back step by step; a few removals are enough to keep.
    constexpr std::size_t KeptRemovals = 8;
    if (removed_.size() == KeptRemovals)
        removed_.erase(removed_.begin());
    TRemoved& removed = removed_.emplace_back();
    removed.From = from;
    removed.Length = length;
    for (std::size_t line = firstLine; line <= tailLine; ++line) {
        const TLine& was = lines[line];
        const std::int32_t start = line == firstLine ? firstColumn : 0;
        const std::int32_t end = line == tailLine ? tailColumn : was.Length;
        TLine& part = removed.Lines.emplace_back();
        part.Length = end - start;
        part.Break = line == tailLine ? 0 : was.Break;
        // Runs shift by -start, so each part's columns begin at 0; the tail part has no break, as
        // its line's break was not removed.
        AppendRuns(part.Runs, was.Runs, start, end, -start);
    }
}

std::optional<TRemovedRuns::TRemoved>
TRemovedRuns::TakeUndone(std::int64_t from, std::int64_t length, std::size_t lineCount)
{
    // Only the latest removal can match, by position, length and line count; any other undo gets
    // nothing and leaves the list as it is.
    if (removed_.empty() || removed_.back().From != from || removed_.back().Length != length ||
        removed_.back().Lines.size() != lineCount)
        return std::nullopt;
    std::optional<TRemoved> undone = std::move(removed_.back());
    removed_.pop_back();
    return undone;
}

} // namespace ravelin::richedit
