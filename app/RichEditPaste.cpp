#include "RichEditPaste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPlainTextEdit>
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

bool TRichEditPaste::Insert(const QMimeData* source)
{
    if (edit_.isReadOnly() || source == nullptr || !source->hasText() ||
        source->text().size() < SlicedPasteChars)
        return false;
    const QString text = source->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTextCursor cursor = edit_.textCursor();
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
    edit_.setTextCursor(cursor);
    edit_.ensureCursorVisible();
    QApplication::restoreOverrideCursor();
    return true;
}

} // namespace ravelin
