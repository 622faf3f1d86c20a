#include "RichEditBinding.h"

#include "base/Exceptions.h"

#include <QColor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace ravelin {

namespace {

// The typeface a run asked for, kept beside the one that stands in for it
// when the system lacks it ("Fixedsys" on anything but Windows).
constexpr int RequestedFontName = QTextFormat::UserProperty + 1;

QString Latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The block holding CR-LF position `position` (0 <= position <= length), and
// the position's column in its line; a column past the line's text lies in
// the line break.
std::pair<QTextBlock, std::int64_t> Locate(const QTextDocument& document, std::int64_t position)
{
    const auto lineStart = [&](int blockNumber) {
        return document.findBlockByNumber(blockNumber).position() +
               static_cast<std::int64_t>(blockNumber);
    };
    int low = 0;
    int high = document.blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (lineStart(middle) <= position)
            low = middle;
        else
            high = middle - 1;
    }
    return {document.findBlockByNumber(low), position - lineStart(low)};
}

} // namespace

TRichEditBinding::TRichEditBinding(QPlainTextEdit& edit, std::int64_t capacity)
    : edit_(edit), capacity_(capacity), undo_(edit.isUndoRedoEnabled()),
      fallbackFamily_(QFontInfo(edit.font()).family()), batch_(edit.document()),
      selection_(edit.textCursor()), insertFormat_(edit.currentCharFormat())
{
    edit_.setUndoRedoEnabled(false);
    batch_.beginEditBlock();
}

TRichEditBinding::~TRichEditBinding()
{
    batch_.endEditBlock();
    edit_.setUndoRedoEnabled(undo_);
    ShowInWidget();
}

void TRichEditBinding::Publish()
{
    batch_.endEditBlock();
    ShowInWidget();
    batch_.beginEditBlock();
}

void TRichEditBinding::ShowInWidget()
{
    edit_.setTextCursor(selection_); // also scrolls the caret into sight
    if (!selection_.hasSelection())
        edit_.setCurrentCharFormat(insertFormat_); // for what is typed there
}

QTextDocument& TRichEditBinding::Document() const
{
    return *edit_.document();
}

void TRichEditBinding::Clear()
{
    QTextCursor all(&Document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    all.setBlockCharFormat(QTextCharFormat());
    selection_ = all;
}

void TRichEditBinding::ApplyFormat(const QTextCharFormat& format)
{
    if (selection_.hasSelection())
        selection_.mergeCharFormat(format);
    else
        insertFormat_.merge(format);
}

void TRichEditBinding::SetColour(TColour colour)
{
    QTextCharFormat format;
    format.setForeground(QColor(colour.R, colour.G, colour.B));
    ApplyFormat(format);
}

void TRichEditBinding::SetFontName(std::string_view name)
{
    const QString family = Latin1(name);
    QTextCharFormat format;
    format.setProperty(RequestedFontName, family);
    // A missing typeface would fall to the system's default, which is
    // proportional; the view's own fixed-pitch font keeps the columns.
    format.setFontFamilies(
        QStringList{QFontDatabase::hasFamily(family) ? family : fallbackFamily_});
    ApplyFormat(format);
}

void TRichEditBinding::AddLine(std::string_view text)
{
    QTextDocument& document = Document();
    // Typed text may leave a last line without a break after it; the new
    // line goes below it.
    const bool breakFirst = document.lastBlock().length() > 1;
    const auto added = static_cast<std::int64_t>(text.size()) + (breakFirst ? 4 : 2);
    if (TextLength() + added > capacity_)
        throw EOutOfResources(std::string(LineInsertionError));

    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    if (breakFirst)
        end.insertBlock(end.blockFormat(), insertFormat_);
    end.insertText(Latin1(text), insertFormat_);
    end.insertBlock(end.blockFormat(), insertFormat_);
}

std::int64_t TRichEditBinding::TextLength() const
{
    // characterCount() has one separator per block, the last one implicit.
    const QTextDocument& document = Document();
    return static_cast<std::int64_t>(document.characterCount()) + document.blockCount() - 2;
}

int TRichEditBinding::ToDocument(std::int64_t position) const
{
    const auto [block, column] = Locate(Document(), position);
    const auto textLength = static_cast<std::int64_t>(block.length() - 1);
    return block.position() + static_cast<int>(std::min(column, textLength + 1));
}

std::int64_t TRichEditBinding::FromDocument(int position) const
{
    return static_cast<std::int64_t>(position) + Document().findBlock(position).blockNumber();
}

void TRichEditBinding::Select(std::int64_t start, std::int64_t length)
{
    const std::int64_t total = TextLength();
    start = std::clamp<std::int64_t>(start, 0, total);
    length = std::clamp<std::int64_t>(length, 0, total - start);
    selection_.setPosition(ToDocument(start));
    selection_.setPosition(ToDocument(start + length), QTextCursor::KeepAnchor);
}

std::string TRichEditBinding::Text() const
{
    std::string text;
    for (QTextBlock block = Document().begin(); block.isValid(); block = block.next()) {
        if (block.blockNumber() > 0)
            text += "\r\n";
        text += block.text().toLatin1().toStdString();
    }
    return text;
}

QTextCharFormat TRichEditBinding::FormatAt(std::int64_t position) const
{
    const auto [block, column] = Locate(Document(), position);
    if (column >= block.length() - 1) // the line break: its separator's format
        return block.next().charFormat();
    const int at = block.position() + static_cast<int>(column);
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
        if (fragment.fragment().contains(at))
            return fragment.fragment().charFormat();
    return {};
}

TColour TRichEditBinding::ColourAt(std::int64_t position) const
{
    const QTextCharFormat format = FormatAt(position);
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return Colours::Black;
    const QColor colour = format.foreground().color();
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

std::string TRichEditBinding::FontNameAt(std::int64_t position) const
{
    const QTextCharFormat format = FormatAt(position);
    if (format.hasProperty(RequestedFontName))
        return format.stringProperty(RequestedFontName).toLatin1().toStdString();
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? std::string() : families.front().toLatin1().toStdString();
}

std::int64_t TRichEditBinding::SelectionStart() const
{
    return FromDocument(selection_.selectionStart());
}

std::int64_t TRichEditBinding::SelectionLength() const
{
    return FromDocument(selection_.selectionEnd()) - SelectionStart();
}

} // namespace ravelin
