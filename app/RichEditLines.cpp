#include "RichEditLines.h"

#include "RichEditFormats.h"
#include "interfaces/TextView.h"
#include "lines/Colour.h"

#include <QColor>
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
#include <array>
#include <cstddef>
#include <cstdint>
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
    removed_.clear();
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

std::uint32_t TRichEditLines::FormatIndex(const TRangeFormat& format)
{
    const auto known = std::find(formats_.begin(), formats_.end(), format);
    if (known != formats_.end())
        return static_cast<std::uint32_t>(known - formats_.begin());
    QTextCharFormat chars;
    if (format.Colour)
        chars.setForeground(QColor(format.Colour->R, format.Colour->G, format.Colour->B));
    if (format.FontName >= 0)
        SetRequestedFont(chars, Latin1(fontNames_[static_cast<std::size_t>(format.FontName)]),
                         fallbackFamily_);
    formats_.push_back(format);
    charFormats_.push_back(chars);
    return static_cast<std::uint32_t>(formats_.size() - 1);
}

template <typename TChange>
void TRichEditLines::Restyle(std::int64_t start, std::int64_t end, TChange change)
{
    // The few formats a change meets, each changed once.
    std::array<std::pair<std::uint32_t, std::uint32_t>, 8> changed{};
    std::size_t known = 0;
    const auto restyled = [&](std::uint32_t format) {
        for (std::size_t i = 0; i < known; ++i)
            if (changed[i].first == format)
                return changed[i].second;
        TRangeFormat range = formats_[format];
        change(range);
        const std::uint32_t result = FormatIndex(range);
        if (known < changed.size())
            changed[known++] = {format, result};
        return result;
    };

    for (std::size_t index = LineAt(start); index < lines_.size() && starts_[index] < end;
         ++index) {
        TLine& line = lines_[index];
        const std::int64_t lineStart = starts_[index];
        const auto from = static_cast<std::int32_t>(std::max<std::int64_t>(start - lineStart, 0));
        const auto to =
            static_cast<std::int32_t>(std::min<std::int64_t>(end - lineStart, line.Length));
        if (from < to) {
            scratch_.clear();
            std::int32_t uncovered = from;
            for (const TRun& run : line.Runs) {
                if (run.End() <= from || run.Start >= to) {
                    if (run.Start >= to && uncovered < to) {
                        AppendRun(scratch_, uncovered, to, restyled(0));
                        uncovered = to;
                    }
                    AppendRun(scratch_, run.Start, run.End(), run.Format);
                    continue;
                }
                const std::int32_t inFrom = std::max(run.Start, from);
                const std::int32_t inTo = std::min(run.End(), to);
                AppendRun(scratch_, run.Start, inFrom, run.Format);
                AppendRun(scratch_, uncovered, inFrom, restyled(0));
                AppendRun(scratch_, inFrom, inTo, restyled(run.Format));
                AppendRun(scratch_, inTo, run.End(), run.Format);
                uncovered = inTo;
            }
            AppendRun(scratch_, uncovered, to, restyled(0));
            if (line.Runs.capacity() < scratch_.size())
                line.Runs.reserve(std::max<std::size_t>(scratch_.size(), 4));
            line.Runs.assign(scratch_.begin(), scratch_.end());
        }
        // The break goes with its first half.
        const std::int64_t breakAt = lineStart + line.Length;
        if (index + 1 < lines_.size() && start <= breakAt && breakAt < end)
            line.Break = restyled(line.Break);
    }
}

void TRichEditLines::SetColour(std::int64_t start, std::int64_t end, TColour colour)
{
    Restyle(start, end, [colour](TRangeFormat& format) { format.Colour = colour; });
}

void TRichEditLines::SetFontName(std::int64_t start, std::int64_t end, std::string_view name)
{
    auto known = std::find(fontNames_.begin(), fontNames_.end(), name);
    if (known == fontNames_.end())
        known = fontNames_.insert(fontNames_.end(), std::string(name));
    const auto font = static_cast<int>(known - fontNames_.begin());
    Restyle(start, end, [font](TRangeFormat& format) { format.FontName = font; });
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
    format.merge(charFormats_[inBreak ? line.Break : RunFormat(line, column)]);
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
