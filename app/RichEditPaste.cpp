// A large paste into RichEdit1 (a whole listing copied back, some 17 MB)
// takes Qt's text edit about a second, longer than the window may stand
// still. It goes in in slices instead, each a whole number of lines, joined
// into one undo step, with the window's events handled between them: the
// window repaints while the paste lasts, and what the user types meanwhile
// comes after it. A small paste goes in at once, as Qt does it.

#include "RichEditBinding.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTextCursor>

namespace ravelin {
namespace {

// Below this many characters a paste is quick enough whole.
constexpr qsizetype SlicedPasteChars = 1 << 20;
constexpr qsizetype SliceChars = 1 << 18;
// The longest the window goes without handling its events.
constexpr qint64 EventsEveryMs = 50;

// Where the slice from `at` ends: after the last line break within
// SliceChars, so that a CR LF pair and a character's two UTF-16 halves stay
// together; past the end, the text's end.
qsizetype SliceEnd(const QString& text, qsizetype at)
{
    const qsizetype limit = at + SliceChars;
    if (limit >= text.size())
        return text.size();
    const qsizetype lastBreak = text.lastIndexOf(QLatin1Char('\n'), limit - 1);
    if (lastBreak >= at)
        return lastBreak + 1;
    return text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
}

} // namespace

void TRichEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly() || source == nullptr || !source->hasText() ||
        source->text().size() < SlicedPasteChars) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = SliceEnd(text, at);
        cursor.joinPreviousEditBlock();
        cursor.insertText(text.sliced(at, end - at));
        cursor.endEditBlock();
        at = end;
        if (sinceEvents.elapsed() >= EventsEveryMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceEvents.restart();
        }
    }
    setTextCursor(cursor);
    ensureCursorVisible();
    QApplication::restoreOverrideCursor();
}

} // namespace ravelin
