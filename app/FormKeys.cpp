/*
 * Turns key presses on the window's controls into the window's actions. Take first offers each key
 * to TakeAdded, which handles the shortcuts added on the listing and on the Enter fields; Enter
 * from one of the fields then presses the default button. Up and Down step the Offset or Count
 * number. Any key left over returns false, so the control keeps it. The class holds references, so
 * the controls, the button and the listing must outlive it.
 */
#include "FormKeys.h"

#include "base/IntegerText.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace ravelin {

TFormKeys::TFormKeys(const TFields& fields, const QObject& listing, QLineEdit& offset,
                     QLineEdit& count, QAbstractButton& defaultButton, TActions actions)
    : fields_(fields), listing_(listing), offset_(offset), count_(count),
      defaultButton_(defaultButton), actions_(std::move(actions))
{
}

bool TFormKeys::RunsOnEnter(const QObject* control) const
{
    // A linear search through the nine fields: the listing is not among them, so Enter there stays
    // with the listing.
    return std::find(fields_.begin(), fields_.end(), control) != fields_.end();
}

bool TFormKeys::Take(const QObject* watched, const QKeyEvent& key) const
{
    if (TakeAdded(watched, key))
        return true;
    // Return and keypad Enter both count. From a control outside the fields the key falls through
    // to that control.
    if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) || !RunsOnEnter(watched))
        return false;
    // The default button: Enter alone presses it; with Shift, Ctrl or Alt
    // it does nothing.
    if (!(key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        defaultButton_.click();
    // The key is taken even when a modifier stops the click, so a field never gets Shift+Enter or
    // Ctrl+Enter.
    return true;
}

bool TFormKeys::TakeAdded(const QObject* watched, const QKeyEvent& key) const
{
    const bool inListing = watched == &listing_;
    if (!inListing && !RunsOnEnter(watched))
        return false;
    // Only Shift, Ctrl and Alt are compared, so a keypad or Meta bit in the event does not spoil a
    // match.
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Exactly Ctrl, so Ctrl+Shift+PgDn is not taken.
    const bool ctrl = modifiers == Qt::ControlModifier;
    switch (key.key()) {
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        if (!ctrl)
            return false;
        actions_.StepOn(key.key() == Qt::Key_PageDown ? 1 : -1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up adds 1 and Down takes 1. StepField refuses any control but Offset and Count, and any
        // text that is not a number, so the arrow then keeps its own meaning.
        return modifiers == Qt::NoModifier && StepField(watched, key.key() == Qt::Key_Up ? 1 : -1);
    case Qt::Key_F5:
        if (modifiers != Qt::NoModifier)
            return false;
        actions_.Display();
        return true;
    case Qt::Key_F3:
        if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
            return false;
        actions_.FindOn(modifiers == Qt::ShiftModifier);
        return true;
    case Qt::Key_G:
    case Qt::Key_F:
    case Qt::Key_I:
    case Qt::Key_0:
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    // These keys break out of the switch and need Ctrl below; every other key is left to the
    // control.
    case Qt::Key_Minus: break;
    default: return false;
    }
    // Ctrl+Shift+= is Ctrl+plus on many keyboards.
    if (!(modifiers & Qt::ControlModifier) || (modifiers & Qt::AltModifier))
        return false;
    // Shift may join Ctrl here, so Ctrl+Shift+G still opens Go to; Alt rules the key out.
    switch (key.key()) {
    case Qt::Key_G: actions_.GoTo(); return true;
    case Qt::Key_F: actions_.Find(); return true;
    case Qt::Key_I: actions_.Recording(); return true;
    case Qt::Key_0: actions_.ZoomToDesign(); return true;
    case Qt::Key_Minus: actions_.Zoom(-1); return true;
    // Key_Plus and Key_Equal both land here and zoom in one step.
    default: actions_.Zoom(1); return true;
    }
}

bool TFormKeys::StepField(const QObject* watched, int delta) const
{
    QLineEdit* edit = watched == &offset_ ? &offset_ : watched == &count_ ? &count_ : nullptr;
    std::int32_t value = 0;
    // When the field's text does not parse, false leaves the arrow key to the field.
    if (!edit || !TryStrToInt(edit->text().toLocal8Bit().toStdString(), value))
        return false;
    // Offset may go down to 0 and Count only to 1. The sum is taken in 64 bits before clamping, so
    // 2147483647 plus 1 stays 2147483647 instead of wrapping, and Count 1 minus 1 stays 1.
    const std::int64_t lowest = edit == &offset_ ? 0 : 1;
    edit->setText(QString::number(std::clamp<std::int64_t>(
        std::int64_t{value} + delta, lowest, std::numeric_limits<std::int32_t>::max())));
    return true;
}

} // namespace ravelin
