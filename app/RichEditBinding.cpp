/*
 * TRichEdit overrides copy, paste and painting of the placeholder. TRichEditBinding drives the
 * edit in the run's counting through TRichEditLines. Edits go through Batch(), which opens one
 * edit block with undo off; EndBatch closes it through lines_. ShowInWidget hands the widget the
 * selection and the insert format. The selection is held in the run's counting and converted to
 * document positions only when it is shown.
 */
#include "RichEditBinding.h"

#include "RichEditCopy.h"
#include "RichEditFormats.h"
#include "RichEditLines.h"
#include "RichEditPaste.h"
#include "base/Exceptions.h"
#include "interfaces/TextView.h"
#include "lines/Colour.h"

#include <QColor>
#include <QFontInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace ravelin {

QMimeData* TRichEdit::createMimeDataFromSelection() const
{
    return TCopiedText::OfSelection(*this);
}

void TRichEdit::insertFromMimeData(const QMimeData* source)
{
    // Insert returning false falls back to Qt's own paste.
    if (!TRichEditPaste(*this).Insert(source))
        QPlainTextEdit::insertFromMimeData(source);
}

void TRichEdit::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    // Qt paints the placeholder over an empty document itself.
    constexpr int BlankViewLimit = 4096;
    const QTextDocument& text = *document();
    // Draws only over a non-empty document of at most 4096 characters that is all whitespace; the
    // limit bounds the cost of toPlainText on every paint.
    if (placeholderText().isEmpty() || text.isEmpty() || text.characterCount() > BlankViewLimit ||
        !text.toPlainText().trimmed().isEmpty())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // Inset by the document margin so the placeholder lines up where text would start.
    const int margin = static_cast<int>(text.documentMargin());
    const QRect area = viewport()->rect().adjusted(margin, margin, -margin, -margin);
    painter.drawText(area, Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap, placeholderText());
}

using namespace richedit;

TRichEditBinding::TRichEditBinding(QPlainTextEdit& edit, std::int64_t capacity)
    : edit_(edit), lines_(TRichEditLines::Of(edit)), capacity_(capacity),
      undo_(edit.isUndoRedoEnabled()), insertFormat_(edit.currentCharFormat())
{
    lines_.SetFallbackFamily(QFontInfo(edit.font()).family());
    const QTextCursor selection = edit.textCursor();
    // The widget's selection is converted from document positions into the run's counting.
    selectionStart_ = lines_.FromDocument(selection.selectionStart());
    selectionLength_ = lines_.FromDocument(selection.selectionEnd()) - selectionStart_;
}

TRichEditBinding::~TRichEditBinding()
{
    // The open block is closed before undo comes back and the selection is shown.
    EndBatch();
    // Undo is restored only if Batch turned it off.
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
    // Only the first call turns undo off and opens the block; later calls reuse the same cursor,
    // and a null cursor means no batch is open.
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
    // With a selection the colour goes onto the model's range; otherwise it is kept for the next
    // inserted text. acted_ makes the destructor show the result.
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
    SetRequestedFont(insertFormat_, Latin1(name), QFontInfo(edit_.font()).family());
}

void TRichEditBinding::AddLine(std::string_view text)
{
    // A non-empty last line needs a break before the new line as well as after it: "abc" then adds
    // 3 + 2 * LineBreakLength.
    const bool breakFirst = lines_.LastLineLength() > 0;
    const auto added =
        static_cast<std::int64_t>(text.size()) + (breakFirst ? 2 : 1) * LineBreakLength;
    // Throws before anything is inserted, so a full view keeps its text.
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
    // Example: with a total of 10, Select(8, 5) gives start 8 and length 2; a negative start
    // becomes 0.
    start = std::clamp<std::int64_t>(start, 0, total);
    length = std::clamp<std::int64_t>(length, 0, total - start);
    acted_ = true;
    selectionStart_ = lines_.Normalised(start);
    // The length is recomputed from the normalised ends rather than kept as it was given.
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
