// How the RichEdit1 model follows the document the user edits and paints its
// colours as layout formats of the lines in sight.
#include "RichEditLines.h"

#include "RichEditFormats.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

namespace ravelin {

using namespace richedit;

// A change that did not come from a binding: typing, Enter, deleting, pasting,
// undo, or a program's own setPlainText. Qt reports where the changed text
// starts and how long it is now; what follows it is as it was, so the change
// is told apart from the text after it by the document's new length.
void TRichEditLines::DocumentChanged(int from, int, int added)
{
    // An undo is the one change that leaves more steps to redo than before.
    const int redoSteps = edit_.document()->availableRedoSteps();
    const bool undoing = redoSteps > redoSteps_;
    redoSteps_ = redoSteps;
    if (ownEdit_ || !Follows())
        return;
    if (!pending_.isEmpty()) {
        Mirror();
        return;
    }
    const QTextDocument& document = *edit_.document();
    const auto count = static_cast<std::int64_t>(lines_.size());
    const std::int64_t before = Length() - count + 2; // as characterCount() counted
    const std::int64_t after = document.characterCount();
    const std::int64_t first = std::clamp<std::int64_t>(from, 0, std::min(before, after) - 1);
    const std::int64_t newTail =
        std::clamp<std::int64_t>(std::int64_t{from} + added, first, after - 1);
    const std::int64_t oldTail = before - (after - newTail);
    if (oldTail < first) {
        Mirror();
        return;
    }

    const std::size_t firstLine = LineAtDocument(first);
    const auto firstColumn = static_cast<std::int32_t>(first - DocumentStart(firstLine));
    const std::size_t tailLine = LineAtDocument(oldTail);
    const auto tailColumn = static_cast<std::int32_t>(oldTail - DocumentStart(tailLine));
    const QTextBlock firstBlock = document.findBlock(static_cast<int>(first));
    const QTextBlock tailBlock = document.findBlock(static_cast<int>(newTail));
    const auto newTailLine = static_cast<std::size_t>(tailBlock.blockNumber());
    const auto newTailColumn = static_cast<std::int32_t>(newTail - tailBlock.position());
    const TLine& tail = lines_[tailLine];
    if (static_cast<std::size_t>(firstBlock.blockNumber()) != firstLine ||
        firstBlock.position() != DocumentStart(firstLine) ||
        tail.Length - tailColumn != tailBlock.length() - 1 - newTailColumn) {
        Mirror();
        return;
    }

    // Lengths all as they were: formats changed, or characters were replaced
    // one for one; the range formats stay on them.
    if (after == before && newTailLine == tailLine) {
        bool same = true;
        QTextBlock block = firstBlock;
        for (std::size_t line = firstLine; same && line <= tailLine; ++line, block = block.next())
            same = lines_[line].Length == block.length() - 1;
        if (same)
            return;
    }

    // The undo of the latest removal brings its characters back where they
    // were: they take the colours they had.
    std::optional<TRemoved> restored;
    if (undoing && !removed_.empty() && removed_.back().From == first &&
        removed_.back().Length == newTail - first &&
        removed_.back().Lines.size() == newTailLine - firstLine + 1) {
        restored = std::move(removed_.back());
        removed_.pop_back();
    }
    if (oldTail > first)
        KeepRemoved(firstLine, firstColumn, tailLine, tailColumn, first, oldTail - first);

    const std::uint32_t inherited = InheritedFormat(firstLine, firstColumn);
    std::vector<TLine> changed;
    QTextBlock block = firstBlock;
    for (std::size_t line = firstLine; line <= newTailLine; ++line, block = block.next()) {
        TLine& now = changed.emplace_back();
        now.Length = block.length() - 1;
        const std::int32_t insertedFrom = line == firstLine ? firstColumn : 0;
        const std::int32_t insertedTo = line == newTailLine ? newTailColumn : now.Length;
        if (line == firstLine)
            AppendRuns(now.Runs, lines_[firstLine].Runs, 0, firstColumn, 0);
        const TLine* was = restored ? &restored->Lines[line - firstLine] : nullptr;
        if (was)
            AppendRuns(now.Runs, was->Runs, 0, insertedTo - insertedFrom, insertedFrom);
        else
            AppendRun(now.Runs, insertedFrom, insertedTo, inherited);
        if (line == newTailLine) {
            AppendRuns(now.Runs, tail.Runs, tailColumn, tail.Length, newTailColumn - tailColumn);
            now.Break = tail.Break;
        } else {
            now.Break = was ? was->Break : inherited;
        }
    }
    const auto at = lines_.begin() + static_cast<std::ptrdiff_t>(firstLine);
    lines_.erase(at, lines_.begin() + static_cast<std::ptrdiff_t>(tailLine) + 1);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(firstLine),
                  std::make_move_iterator(changed.begin()), std::make_move_iterator(changed.end()));
    lines_.back().Break = 0;
    RecountFrom(firstLine);
    if (!Mirrors())
        Mirror();
}

void TRichEditLines::KeepRemoved(std::size_t firstLine, std::int32_t firstColumn,
                                 std::size_t tailLine, std::int32_t tailColumn, std::int64_t from,
                                 std::int64_t length)
{
    // Undo goes back step by step; a few removals are enough to keep.
    constexpr std::size_t KeptRemovals = 8;
    if (removed_.size() == KeptRemovals)
        removed_.erase(removed_.begin());
    TRemoved& removed = removed_.emplace_back();
    removed.From = from;
    removed.Length = length;
    for (std::size_t line = firstLine; line <= tailLine; ++line) {
        const TLine& was = lines_[line];
        const std::int32_t start = line == firstLine ? firstColumn : 0;
        const std::int32_t end = line == tailLine ? tailColumn : was.Length;
        TLine& part = removed.Lines.emplace_back();
        part.Length = end - start;
        part.Break = line == tailLine ? 0 : was.Break;
        AppendRuns(part.Runs, was.Runs, start, end, -start);
    }
}

bool TRichEditLines::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == edit_.viewport())
        ShowVisibleFormats();
    return false;
}

// Before the edit paints: the range formats of the lines in sight go to their
// blocks' layouts. Lines out of sight get theirs when they come into sight,
// so a long listing costs no layout per line.
void TRichEditLines::ShowVisibleFormats()
{
    if (!Follows() || !Mirrors())
        return;
    const QTextDocument& document = *edit_.document();
    const QAbstractTextDocumentLayout& layout = *document.documentLayout();
    const int height = edit_.viewport()->height();
    qreal covered = 0;
    for (QTextBlock block = document.findBlockByLineNumber(edit_.verticalScrollBar()->value());
         block.isValid() && covered <= height; block = block.next()) {
        ShowFormats(block);
        covered += layout.blockBoundingRect(block).height();
    }
}

void TRichEditLines::ShowFormats(const QTextBlock& block)
{
    QTextLayout* layout = block.layout();
    // An input method's text in progress shows with its own formats.
    if (layout == nullptr || !layout->preeditAreaText().isEmpty())
        return;
    const TLine& line = lines_[static_cast<std::size_t>(block.blockNumber())];
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(static_cast<qsizetype>(line.Runs.size()));
    for (const TRun& run : line.Runs)
        ranges.append({run.Start, run.Length, charFormats_[run.Format]});
    if (ranges == layout->formats())
        return;
    layout->setFormats(ranges);
    // Lays the block out again, without reporting a change of the text.
    edit_.document()->markContentsDirty(block.position(), block.length());
}

} // namespace ravelin
