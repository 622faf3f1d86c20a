#include "RichEditBinding.h"

#include "base/Exceptions.h"
#include "lines/LineColumns.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace ravelin {

namespace {

// The typeface a run asked for, kept beside the one that stands in for it
// when the system lacks it ("Fixedsys" on anything but Windows).
constexpr int RequestedFontName = QTextFormat::UserProperty + 1;

// Added lines go into the document in slices of about this many characters:
// an insert per line costs more than the text itself, and the whole run's
// text in one piece would be held twice at the end of a long run.
constexpr qsizetype SliceLength = qsizetype{1} << 20;

QString Latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

TColour ColourOf(const QTextCharFormat& format)
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return Colours::Black;
    const QColor colour = format.foreground().color();
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

std::string FontNameOf(const QTextCharFormat& format)
{
    if (format.hasProperty(RequestedFontName))
        return format.stringProperty(RequestedFontName).toLatin1().toStdString();
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? std::string() : families.front().toLatin1().toStdString();
}

// What SetColour and SetFontName on selections left on a character: nothing,
// a colour, a typeface or both.
struct TRangeFormat {
    std::optional<TColour> Colour;
    int FontName = -1; // into the font names, -1 for none

    friend bool operator==(const TRangeFormat&, const TRangeFormat&) = default;
};

// Characters [Start, End()) of a line in one range format.
struct TRun {
    std::int32_t Start = 0;
    std::int32_t Length = 0;
    std::uint32_t Format = 0; // 0 is none, and no run holds it

    std::int32_t End() const noexcept { return Start + Length; }
};

struct TLine {
    std::int32_t Length = 0;  // characters, the line break not counted
    std::uint32_t Break = 0;  // the range format of the line break after it
    std::vector<TRun> Runs{}; // in order, apart
};

// Appends [start, end) in this format, joined to the run before it where
// they touch and agree.
void AppendRun(std::vector<TRun>& runs, std::int32_t start, std::int32_t end, std::uint32_t format)
{
    if (start >= end || format == 0)
        return;
    if (!runs.empty() && runs.back().End() == start && runs.back().Format == format) {
        runs.back().Length += end - start;
        return;
    }
    runs.push_back({start, end - start, format});
}

// The runs' parts inside [from, to), moved by shift.
void AppendRuns(std::vector<TRun>& runs, const std::vector<TRun>& source, std::int32_t from,
                std::int32_t to, std::int32_t shift)
{
    for (const TRun& run : source)
        AppendRun(runs, std::max(run.Start, from) + shift, std::min(run.End(), to) + shift,
                  run.Format);
}

std::uint32_t RunFormat(const TLine& line, std::int32_t column)
{
    for (const TRun& run : line.Runs)
        if (column < run.End())
            return column >= run.Start ? run.Format : 0;
    return 0;
}

} // namespace

// The model of an edit's lines that the bindings share (see RichEditBinding.h):
// it lives as a child of the edit and follows every change of its document.
//
// Line i starts at CR-LF position Starts[i] and at document position
// Starts[i] - i. Lines a binding has added but not yet inserted wait as one
// text; the document's last block is then the empty line they begin with.
class TRichEditLines final : public QObject {
public:
    static TRichEditLines& Of(QPlainTextEdit& edit);
    // The edit's model, if a binding made one.
    static const TRichEditLines* Find(const QPlainTextEdit& edit);

    std::int64_t Length() const { return starts_.back() + lines_.back().Length; }
    std::int32_t LastLineLength() const { return lines_.back().Length; }
    // A position in the second half of a line break stands for the one
    // behind the break, as the document has no character there.
    std::int64_t Normalised(std::int64_t position) const;
    int ToDocument(std::int64_t position) const;
    std::int64_t FromDocument(int position) const;

    void SetFallbackFamily(const QString& family) { fallbackFamily_ = family; }
    void Clear(QTextCursor& batch);
    void AddLine(std::string_view text, const QTextCharFormat& format, QTextCursor& batch);
    // Puts the waiting lines into the document.
    void Flush(QTextCursor& batch);
    // Closes the binding's edit block; the change it reports is already here.
    void EndEdit(QTextCursor& batch);
    void SetColour(std::int64_t start, std::int64_t end, TColour colour);
    void SetFontName(std::int64_t start, std::int64_t end, std::string_view name);

    std::string Text() const;
    // Gives a copy of the document's text from documentPosition on (a
    // selection put into a document of its own) the colours and typefaces
    // the view shows over it.
    void ShowFormatsIn(QTextDocument& copy, int documentPosition) const;
    // The character's format as the view shows it: its own, and over it
    // what selections gave it.
    QTextCharFormat FormatAt(std::int64_t position) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TRichEditLines(QPlainTextEdit& edit);

    bool Follows() const { return edit_.document() == document_; }
    bool Mirrors() const;
    void Mirror();
    void RecountFrom(std::size_t first);
    void AppendLine();
    std::size_t LineAt(std::int64_t position) const;
    std::size_t LineAtDocument(std::int64_t position) const;
    std::int64_t DocumentStart(std::size_t line) const
    {
        return starts_[line] - static_cast<std::int64_t>(line);
    }
    bool Waiting(std::size_t line) const { return !pending_.isEmpty() && line >= pendingFirst_; }
    QTextCharFormat OwnFormat(std::size_t line, std::int32_t column) const;
    std::uint32_t FormatIndex(const TRangeFormat& format);
    template <typename TChange> void Restyle(std::int64_t start, std::int64_t end, TChange change);
    std::uint32_t InheritedFormat(std::size_t line, std::int32_t column) const;
    void DocumentChanged(int from, int removed, int added);
    void ShowVisibleFormats();
    void ShowFormats(const QTextBlock& block);

    QPlainTextEdit& edit_;
    QPointer<QTextDocument> document_;
    std::vector<TLine> lines_ = std::vector<TLine>(1);
    std::vector<std::int64_t> starts_ = std::vector<std::int64_t>(1, 0);
    QString pending_;
    QTextCharFormat pendingFormat_;
    std::size_t pendingFirst_ = 0;
    bool ownEdit_ = false;

    std::vector<TRangeFormat> formats_{TRangeFormat{}};
    std::vector<QTextCharFormat> charFormats_{QTextCharFormat()};
    std::vector<std::string> fontNames_;
    QString fallbackFamily_;
    std::vector<TRun> scratch_;
};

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
    if (format.FontName >= 0) {
        const QString family = Latin1(fontNames_[static_cast<std::size_t>(format.FontName)]);
        chars.setProperty(RequestedFontName, family);
        // A missing typeface would fall to the system's default, which is
        // proportional; the view's own fixed-pitch font keeps the columns.
        chars.setFontFamilies(
            QStringList{QFontDatabase::hasFamily(family) ? family : fallbackFamily_});
    }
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

void TRichEditLines::ShowFormatsIn(QTextDocument& copy, int documentPosition) const
{
    if (!Mirrors())
        return;
    std::size_t line = LineAtDocument(documentPosition);
    // The copy's first line starts at this column of the model's.
    auto shift = static_cast<std::int32_t>(DocumentStart(line) - documentPosition);
    QTextCursor range(&copy);
    for (QTextBlock block = copy.begin(); block.isValid() && line < lines_.size();
         block = block.next(), ++line, shift = 0)
        for (const TRun& run : lines_[line].Runs) {
            const std::int32_t from = std::max(run.Start + shift, 0);
            const std::int32_t to = std::min(run.End() + shift, block.length() - 1);
            if (from >= to)
                continue;
            range.setPosition(block.position() + from);
            range.setPosition(block.position() + to, QTextCursor::KeepAnchor);
            range.mergeCharFormat(charFormats_[run.Format]);
        }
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

// A change that did not come from a binding: typing, Enter, deleting, pasting,
// undo, or a program's own setPlainText. Qt reports where the changed text
// starts and how long it is now; what follows it is as it was, so the change
// is told apart from the text after it by the document's new length.
void TRichEditLines::DocumentChanged(int from, int, int added)
{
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
        AppendRun(now.Runs, insertedFrom, insertedTo, inherited);
        if (line == newTailLine) {
            AppendRuns(now.Runs, tail.Runs, tailColumn, tail.Length, newTailColumn - tailColumn);
            now.Break = tail.Break;
        } else {
            now.Break = inherited;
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

QMimeData* TRichEdit::createMimeDataFromSelection() const
{
    const QTextCursor selection = textCursor();
    const QTextDocumentFragment fragment(selection);
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(fragment);
    if (const TRichEditLines* lines = TRichEditLines::Find(*this))
        lines->ShowFormatsIn(copy, selection.selectionStart());
    auto* data = new QMimeData;
    data->setText(fragment.toPlainText());
    data->setHtml(copy.toHtml());
    return data;
}

TRichEditBinding::TRichEditBinding(QPlainTextEdit& edit, std::int64_t capacity)
    : edit_(edit), lines_(TRichEditLines::Of(edit)), capacity_(capacity),
      undo_(edit.isUndoRedoEnabled()), insertFormat_(edit.currentCharFormat())
{
    lines_.SetFallbackFamily(QFontInfo(edit.font()).family());
    const QTextCursor selection = edit.textCursor();
    selectionStart_ = lines_.FromDocument(selection.selectionStart());
    selectionLength_ = lines_.FromDocument(selection.selectionEnd()) - selectionStart_;
}

TRichEditBinding::~TRichEditBinding()
{
    EndBatch();
    if (edited_)
        edit_.setUndoRedoEnabled(undo_);
    // A binding that only read leaves the widget as it was, scrolled where
    // the user left it.
    if (acted_)
        ShowInWidget();
}

QTextCursor& TRichEditBinding::Batch()
{
    acted_ = true;
    if (batch_.isNull()) {
        edited_ = true;
        edit_.setUndoRedoEnabled(false);
        batch_ = QTextCursor(edit_.document());
        batch_.beginEditBlock();
    }
    return batch_;
}

void TRichEditBinding::EndBatch()
{
    if (batch_.isNull())
        return;
    lines_.EndEdit(batch_);
    batch_ = QTextCursor();
}

void TRichEditBinding::Publish()
{
    EndBatch();
    ShowInWidget();
}

void TRichEditBinding::ShowInWidget()
{
    QTextCursor selection(edit_.document());
    selection.setPosition(lines_.ToDocument(selectionStart_));
    selection.setPosition(lines_.ToDocument(selectionStart_ + selectionLength_),
                          QTextCursor::KeepAnchor);
    edit_.setTextCursor(selection); // also scrolls the caret into sight
    if (!selection.hasSelection())
        edit_.setCurrentCharFormat(insertFormat_); // for what is typed there
}

void TRichEditBinding::Clear()
{
    lines_.Clear(Batch());
    selectionStart_ = 0;
    selectionLength_ = 0;
}

void TRichEditBinding::SetColour(TColour colour)
{
    acted_ = true;
    if (selectionLength_ > 0)
        lines_.SetColour(selectionStart_, selectionStart_ + selectionLength_, colour);
    else
        insertFormat_.setForeground(QColor(colour.R, colour.G, colour.B));
}

void TRichEditBinding::SetFontName(std::string_view name)
{
    acted_ = true;
    if (selectionLength_ > 0) {
        lines_.SetFontName(selectionStart_, selectionStart_ + selectionLength_, name);
        return;
    }
    const QString family = Latin1(name);
    insertFormat_.setProperty(RequestedFontName, family);
    // A missing typeface would fall to the system's default, which is
    // proportional; the view's own fixed-pitch font keeps the columns.
    insertFormat_.setFontFamilies(
        QStringList{QFontDatabase::hasFamily(family) ? family : QFontInfo(edit_.font()).family()});
}

void TRichEditBinding::AddLine(std::string_view text)
{
    const bool breakFirst = lines_.LastLineLength() > 0;
    const auto added =
        static_cast<std::int64_t>(text.size()) + (breakFirst ? 2 : 1) * LineBreakLength;
    if (TextLength() + added > capacity_)
        throw EOutOfResources(std::string(LineInsertionError));
    lines_.AddLine(text, insertFormat_, Batch());
}

std::int64_t TRichEditBinding::TextLength() const
{
    return lines_.Length();
}

void TRichEditBinding::Select(std::int64_t start, std::int64_t length)
{
    const std::int64_t total = TextLength();
    start = std::clamp<std::int64_t>(start, 0, total);
    length = std::clamp<std::int64_t>(length, 0, total - start);
    acted_ = true;
    selectionStart_ = lines_.Normalised(start);
    selectionLength_ = lines_.Normalised(start + length) - selectionStart_;
}

std::string TRichEditBinding::Text() const
{
    return lines_.Text();
}

TColour TRichEditBinding::ColourAt(std::int64_t position) const
{
    return ColourOf(lines_.FormatAt(position));
}

std::string TRichEditBinding::FontNameAt(std::int64_t position) const
{
    return FontNameOf(lines_.FormatAt(position));
}

} // namespace ravelin
