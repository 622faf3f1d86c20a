// The keys the window adds around its designed controls: stepping through
// the chunks, going to one, finding in the listing and zooming it.

#include "Form1.h"

#include "FindDialog.h"
#include "GoToDialog.h"
#include "MessageBoxes.h"
#include "analysis/StreamEnds.h"
#include "base/Exceptions.h"
#include "base/IntegerText.h"

#include "ui_form1.h"

#include <QFile>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace ravelin {
namespace {

// With DesignFontHeight 11, these bounds keep the listing's text between 6 and 41 pixels high.
constexpr int MinZoom = -5;
constexpr int MaxZoom = 30;

// Clamps a computed Offset to the range 0 to the int32 maximum: stepping back 5 from Offset 2
// gives -3, which becomes 0.
std::int32_t ToChunkNumber(std::int64_t value)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// The keys of every field and the listing; false for a key that keeps the
// meaning the control gives it.
bool TForm1::TakeKey(QObject* watched, const QKeyEvent& key)
{
    // Only the listing and the fields that RunsOnEnter accepts take keys here; every other control
    // keeps all its keys.
    const bool inListing = watched == ui_->RichEdit1;
    if (!inListing && !RunsOnEnter(watched))
        return false;
    // Only Shift, Ctrl and Alt count, so keypad or Meta state doesn't stop a match.
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = modifiers == Qt::ControlModifier;
    switch (key.key()) {
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (!ctrl)
            return false;
        StepChunks(key.key() == Qt::Key_PageDown ? 1 : -1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // When StepField refuses, the arrow keeps its usual meaning, such as moving the listing's
        // caret.
        return modifiers == Qt::NoModifier && StepField(watched, key.key() == Qt::Key_Up ? 1 : -1);
    case Qt::Key_F5:
        if (modifiers != Qt::NoModifier)
            return false;
        ConvertBtnClick();
        return true;
    case Qt::Key_F3:
        if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
            return false;
        RepeatFind(modifiers == Qt::ShiftModifier);
        return true;
    case Qt::Key_G:
    case Qt::Key_F:
    case Qt::Key_I:
    case Qt::Key_0:
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus: break;
    default: return false;
    }
    // Ctrl+Shift+= is Ctrl+plus on many keyboards.
    if (!(modifiers & Qt::ControlModifier) || (modifiers & Qt::AltModifier))
        return false;
    // Any Ctrl combination without Alt gets here, Shift included; Plus and Equal both fall to the
    // default and zoom in.
    switch (key.key()) {
    case Qt::Key_G: GoToChunk(); return true;
    case Qt::Key_F: OpenFind(); return true;
    case Qt::Key_I: ShowRecording(); return true;
    // Undoing the current steps returns the listing to the designed size.
    case Qt::Key_0: Zoom(-zoomSteps_); return true;
    case Qt::Key_Minus: Zoom(-1); return true;
    default: Zoom(1); return true;
    }
}

bool TForm1::StepField(QObject* watched, int delta)
{
    QLineEdit* edit = watched == ui_->OffsetEdit   ? ui_->OffsetEdit
                      : watched == ui_->ChunksEdit ? ui_->ChunksEdit
                                                   : nullptr;
    std::int32_t value = 0;
    if (!edit || !TryStrToInt(edit->text().toLocal8Bit().toStdString(), value))
        return false;
    // Offset may be 0 but Chunks must be at least 1; adding in 64 bits lets the int32 maximum plus
    // 1 clamp instead of overflowing.
    const std::int64_t lowest = edit == ui_->OffsetEdit ? 0 : 1;
    edit->setText(QString::number(std::clamp<std::int64_t>(
        std::int64_t{value} + delta, lowest, std::numeric_limits<std::int32_t>::max())));
    return true;
}

void TForm1::StepChunks(int direction)
{
    try {
        // Both fields are parsed before Offset changes, so a bad field shows the error, changes
        // nothing and skips the run.
        const std::int64_t offset = StrToInt(ui_->OffsetEdit->text().toLocal8Bit().toStdString());
        const std::int64_t count = StrToInt(ui_->ChunksEdit->text().toLocal8Bit().toStdString());
        // Each step is one Count, and at least 1: Offset 10 with Count 4 goes to 14 or to 6.
        ui_->OffsetEdit->setText(
            QString::number(ToChunkNumber(offset + direction * std::max<std::int64_t>(count, 1))));
    } catch (const EConvertError& error) {
        ShowStandardError(boxes_, ProgramTitle(), error);
        return;
    }
    ConvertBtnClick();
}

void TForm1::GoToChunk()
{
    // QFile::encodeName gives the name in the file system's own encoding, which the core's
    // functions take.
    const std::string fileName = QFile::encodeName(ui_->StreamFileEdit->text()).toStdString();
    const TStreamEnds ends = FindStreamEnds(fileName);
    std::optional<std::int64_t> last;
    // A last chunk is offered only when the chunk count is known and nonzero: 12 chunks give a
    // last chunk of 11.
    if (ends.Chunks && *ends.Chunks > 0)
        last = *ends.Chunks - 1;
    std::optional<TGoTo> asked;
    // A set asker answers in the dialog's place; a cancelled dialog, or one without a value,
    // displays nothing.
    if (goToAsker_) {
        asked = goToAsker_(ends.FirstMediaChunk, last);
    } else {
        TGoToDialog dialog(this, ends.FirstMediaChunk, last);
        if (dialog.exec() == QDialog::Accepted)
            if (const auto value = dialog.Value())
                asked = TGoTo{*value, dialog.ByteOffset()};
    }
    if (!asked)
        return;
    std::optional<std::int64_t> chunk = asked->Value;
    // A byte offset becomes the chunk holding it; when ChunkAtFileOffset finds none, nothing is
    // displayed.
    if (asked->ByteOffset)
        chunk = ChunkAtFileOffset(fileName, asked->Value);
    if (chunk)
        DisplayChunk(*chunk);
}

void TForm1::Zoom(int steps)
{
    zoomSteps_ = std::clamp(zoomSteps_ + steps, MinZoom, MaxZoom);
    // The listing's fixed-pitch font keeps its family, so the columns stay
    // aligned at every size.
    QFont font = ui_->RichEdit1->font();
    // Steps are whole pixels: 3 steps give 14-pixel text.
    font.setPixelSize(DesignFontHeight + zoomSteps_);
    ui_->RichEdit1->setFont(font);
}

TFindDialog& TForm1::FindDialog()
{
    if (!find_) {
        find_ = new TFindDialog(this);
        connect(find_, &TFindDialog::FindAsked, this,
                [this](const QString& text, bool hex, bool back) {
                    // Kept so that F3 can repeat this search later.
                    findText_ = text;
                    findHex_ = hex;
                    find_->Say(FindInListing(text, hex, back) ? QString()
                                                              : QStringLiteral("Not found"));
                });
    }
    return *find_;
}

void TForm1::OpenFind()
{
    FindDialog().Start();
}

void TForm1::RepeatFind(bool backward)
{
    // With nothing searched for yet, F3 opens the find dialog instead.
    if (findText_.isEmpty()) {
        OpenFind();
        return;
    }
    // The find window need not be open: F3 repeats the last find anyway.
    const bool found = FindInListing(findText_, findHex_, backward);
    FindDialog().Say(found ? QString() : QStringLiteral("Not found"));
}

bool TForm1::FindInListing(const QString& text, bool hex, bool backward)
{
    findText_ = text;
    findHex_ = hex;
    // When FindPattern gives no pattern, the search counts as not found.
    const auto pattern = FindPattern(text, hex);
    if (!pattern)
        return false;
    QPlainTextEdit& edit = *ui_->RichEdit1;
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // The search starts at the caret; when the caret holds the previous match, the search begins
    // past it, so repeating steps through the matches.
    QTextCursor found = edit.document()->find(*pattern, edit.textCursor(), flags);
    if (found.isNull()) {
        // Round past the end to the start (or past the start to the end).
        QTextCursor from(edit.document());
        if (backward)
            from.movePosition(QTextCursor::End);
        found = edit.document()->find(*pattern, from, flags);
    }
    if (found.isNull())
        return false;
    edit.setTextCursor(found);
    edit.ensureCursorVisible();
    return true;
}

} // namespace ravelin
