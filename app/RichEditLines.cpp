#include "RichEditLines.h"

#include "RichEditFormats.h"
#include "interfaces/TextView.h"
#include "lines/Colour.h"

#include <QEvent>
#include <QLatin1Char>
#include <QLatin1String>
#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ravelin {

using namespace richedit;

TRichEditLines::TRichEditLines(QPlainTextEdit& edit)
    : QObject(&edit), edit_(edit), document_(edit.document())
{
    Mirror();
    connect(document_, &QTextDocument::contentsChange, this, &TRichEditLines::DocumentChanged);
    // The highlighter shows the lines in sight before each paint.
    edit.viewport()->installEventFilter(this);
}

TRichEditLines& TRichEditLines::Of(QPlainTextEdit& edit)
{
    for (QObject* child : edit.children())
        if (auto* lines = dynamic_cast<TRichEditLines*>(child)) {
            if (lines->Follows()) {
                if (!lines->Mirrors())
                    lines->Mirror();
                return *lines;
            }
            delete lines; // the edit was given another document
            break;
        }
    return *new TRichEditLines(edit);
}

const TRichEditLines* TRichEditLines::Find(const QPlainTextEdit& edit)
{
    for (const QObject* child : edit.children())
        if (const auto* lines = dynamic_cast<const TRichEditLines*>(child))
            return lines->Follows() ? lines : nullptr;
    return nullptr;
}

bool TRichEditLines::Mirrors() const
{
    const QTextDocument& document = *edit_.document();
    const auto count = static_cast<std::int64_t>(lines_.size());
    // characterCount() has one separator per block, the last one implicit.
    return pending_.isEmpty() && document.blockCount() == count &&
           document.characterCount() == Length() - count + 2;
}

// The line lengths as the document has them, range formats kept line by line
// as far as they still fit: for changes the model could not follow.
void TRichEditLines::Mirror()
{
    const QTextDocument& document = *edit_.document();
    std::vector<TLine> lines(static_cast<std::size_t>(document.blockCount()));
    std::size_t index = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next(), ++index) {
        TLine& line = lines[index];
        line.Length = block.length() - 1;
        if (index < lines_.size()) {
            AppendRuns(line.Runs, lines_[index].Runs, 0, line.Length, 0);
            line.Break = index + 1 < lines.size() ? lines_[index].Break : 0;
        }
    }
    lines_ = std::move(lines);
    pending_.clear();
    RecountFrom(0);
}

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
    std::optional<TRemovedRuns::TRemoved> restored;
    if (undoing)
        restored = removed_.TakeUndone(first, newTail - first, newTailLine - firstLine + 1);
    if (oldTail > first)
        removed_.Keep(lines_, firstLine, firstColumn, tailLine, tailColumn, first, oldTail - first);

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

bool TRichEditLines::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == edit_.viewport())
        highlighter_.ShowVisibleFormats(ShownLines());
    return false;
}

void TRichEditLines::RecountFrom(std::size_t first)
{
    starts_.resize(lines_.size());
    starts_[0] = 0;
    for (std::size_t line = std::max<std::size_t>(first, 1); line < lines_.size(); ++line)
        starts_[line] = starts_[line - 1] + lines_[line - 1].Length + LineBreakLength;
}

void TRichEditLines::AppendLine()
{
    starts_.push_back(Length() + LineBreakLength);
    lines_.emplace_back();
}

std::size_t TRichEditLines::LineAt(std::int64_t position) const
{
    // A run works on its last two lines.
    const std::size_t last = lines_.size() - 1;
    if (position >= starts_[last])
        return last;
    if (last > 0 && position >= starts_[last - 1])
        return last - 1;
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), position) -
                                    starts_.begin()) -
           1;
}

std::size_t TRichEditLines::LineAtDocument(std::int64_t position) const
{
    std::size_t low = 0;
    std::size_t high = lines_.size() - 1;
    while (low < high) {
        const std::size_t middle = low + (high - low + 1) / 2;
        if (DocumentStart(middle) <= position)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

std::int64_t TRichEditLines::Normalised(std::int64_t position) const
{
    const std::size_t line = LineAt(position);
    return position - starts_[line] > lines_[line].Length ? position + 1 : position;
}

int TRichEditLines::ToDocument(std::int64_t position) const
{
    const std::size_t line = LineAt(position);
    const std::int64_t column =
        std::min<std::int64_t>(position - starts_[line], lines_[line].Length + std::int64_t{1});
    return static_cast<int>(DocumentStart(line) + column);
}

std::int64_t TRichEditLines::FromDocument(int position) const
{
    const std::size_t line = LineAtDocument(position);
    return starts_[line] + (position - DocumentStart(line));
}

void TRichEditLines::Clear(QTextCursor& batch)
{
    pending_.clear();
    batch.select(QTextCursor::Document);
    batch.removeSelectedText();
    batch.setBlockCharFormat(QTextCharFormat());
    lines_.assign(1, TLine{});
    starts_.assign(1, 0);
    removed_.Clear();
}

void TRichEditLines::AddLine(std::string_view text, const QTextCharFormat& format,
                             QTextCursor& batch)
{
    if (!pending_.isEmpty() && format != pendingFormat_)
        Flush(batch);
    if (lines_.back().Length > 0) {
        // Typed text may leave a last line without a break after it; the new
        // line goes below it. Nothing waits then: waiting lines end in a break.
        batch.movePosition(QTextCursor::End);
        batch.insertBlock(batch.blockFormat(), format);
        AppendLine();
    }
    if (pending_.isEmpty()) {
        pendingFormat_ = format;
        pendingFirst_ = lines_.size() - 1;
    }
    pending_.append(QLatin1String(text.data(), static_cast<qsizetype>(text.size())));
    pending_.append(QLatin1Char('\n'));
    lines_.back().Length = static_cast<std::int32_t>(text.size());
    AppendLine();
    if (pending_.size() >= SliceLength)
        Flush(batch);
}

void TRichEditLines::Flush(QTextCursor& batch)
{
    if (pending_.isEmpty())
        return;
    batch.movePosition(QTextCursor::End);
    batch.insertText(pending_, pendingFormat_);
    pending_.truncate(0); // the next slice reuses the memory
}

void TRichEditLines::EndEdit(QTextCursor& batch)
{
    Flush(batch);
    pending_.squeeze();
    ownEdit_ = true;
    batch.endEditBlock();
    ownEdit_ = false;
    if (!Mirrors())
        Mirror();
}

void TRichEditLines::SetColour(std::int64_t start, std::int64_t end, TColour colour)
{
    formats_.SetColour(lines_, starts_, LineAt(start), start, end, colour);
}

void TRichEditLines::SetFontName(std::int64_t start, std::int64_t end, std::string_view name)
{
    formats_.SetFontName(lines_, starts_, LineAt(start), start, end, name);
}

std::string TRichEditLines::Text() const
{
    std::string text;
    for (QTextBlock block = edit_.document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockNumber() > 0)
            text += "\r\n";
        text += block.text().toLatin1().toStdString();
    }
    QString waiting = pending_;
    text += waiting.replace(QLatin1Char('\n'), QLatin1String("\r\n")).toLatin1().toStdString();
    return text;
}

// The format the character has in the document, or will have there;
// column -1 is the line break.
QTextCharFormat TRichEditLines::OwnFormat(std::size_t line, std::int32_t column) const
{
    if (Waiting(line))
        return pendingFormat_;
    const QTextBlock block = edit_.document()->findBlockByNumber(static_cast<int>(line));
    if (column < 0) // the break: its separator's format
        return block.next().charFormat();
    const int at = block.position() + column;
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
        if (fragment.fragment().contains(at))
            return fragment.fragment().charFormat();
    return {};
}

QTextCharFormat TRichEditLines::FormatAt(std::int64_t position) const
{
    const std::size_t index = LineAt(position);
    const TLine& line = lines_[index];
    const auto column = static_cast<std::int32_t>(position - starts_[index]);
    const bool inBreak = column >= line.Length;
    QTextCharFormat format = OwnFormat(index, inBreak ? -1 : column);
    format.merge(formats_.CharFormat(inBreak ? line.Break : RunFormat(line, column)));
    return format;
}

// What text inserted at this column takes from the text around it: the
// range format of the character before it, as the document gives new text
// the format of the character before the cursor (at the start of a line, of
// the line's first character, or of the break before an empty line).
std::uint32_t TRichEditLines::InheritedFormat(std::size_t line, std::int32_t column) const
{
    const TLine& at = lines_[line];
    if (column > 0)
        return RunFormat(at, column - 1);
    if (at.Length > 0)
        return RunFormat(at, 0);
    return line > 0 ? lines_[line - 1].Break : 0;
}

} // namespace ravelin
