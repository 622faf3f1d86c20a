#include "ListingFind.h"

#include "FindDialog.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace ravelin {

TListingFind::TListingFind(QWidget& owner, QPlainTextEdit& listing, THighlight highlight)
    : owner_(owner), listing_(listing), highlight_(std::move(highlight))
{
    // The matches in sight follow the view as it scrolls.
    connect(listing_.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (dialog_ && dialog_->isVisible())
            Highlight();
    });
}

TFindDialog& TListingFind::Dialog()
{
    if (!dialog_) {
        dialog_ = new TFindDialog(&owner_);
        connect(dialog_, &QDialog::finished, this, [this] { highlight_({}); });
        connect(dialog_, &TFindDialog::FindAsked, this,
                [this](const QString& text, bool hex, bool back) {
                    text_ = text;
                    hex_ = hex;
                    dialog_->Say(Said(Find(text, hex, back)));
                });
    }
    return *dialog_;
}

void TListingFind::Open()
{
    Dialog().Start();
}

void TListingFind::Repeat(bool backward)
{
    if (text_.isEmpty()) {
        Open();
        return;
    }
    // The find window need not be open: F3 repeats the last find anyway.
    const bool found = Find(text_, hex_, backward);
    Dialog().Say(Said(found));
}

bool TListingFind::Find(const QString& text, bool hex, bool backward)
{
    text_ = text;
    hex_ = hex;
    const auto pattern = FindPattern(text, hex);
    if (!pattern)
        return false;
    const QTextDocument::FindFlags flags =
        backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    QTextCursor found = listing_.document()->find(*pattern, listing_.textCursor(), flags);
    if (found.isNull()) {
        // Round past the end to the start (or past the start to the end).
        QTextCursor from(listing_.document());
        if (backward)
            from.movePosition(QTextCursor::End);
        found = listing_.document()->find(*pattern, from, flags);
    }
    if (found.isNull())
        return false;
    listing_.setTextCursor(found);
    listing_.ensureCursorVisible();
    Highlight();
    return true;
}

QString TListingFind::Said(bool found) const
{
    if (found)
        return {};
    if (hex_ && !FindPattern(text_, true))
        return QStringLiteral("Not hex bytes: pairs of the digits 0-9 and A-F, such as 25 00 1A.");
    return text_.isEmpty() ? QStringLiteral("Type what to find.") : QStringLiteral("Not found");
}

// Every match among the lines in sight, and the one found more strongly:
// the listing's own selection does not show while the find window is the
// active one. Kept apart from the text's colours, as extra selections.
void TListingFind::Highlight()
{
    QList<QTextEdit::ExtraSelection> marks;
    const auto pattern = dialog_ && dialog_->isVisible() ? FindPattern(text_, hex_) : std::nullopt;
    if (pattern) {
        const QRect view = listing_.viewport()->rect();
        QTextBlock block = listing_.cursorForPosition(view.topLeft()).block();
        const int last = listing_.cursorForPosition(view.bottomLeft()).blockNumber();
        for (; block.isValid() && block.blockNumber() <= last; block = block.next())
            for (auto it = pattern->globalMatch(block.text()); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                QTextEdit::ExtraSelection mark;
                mark.cursor = QTextCursor(block);
                mark.cursor.setPosition(block.position() + static_cast<int>(match.capturedStart()));
                mark.cursor.setPosition(block.position() + static_cast<int>(match.capturedEnd()),
                                        QTextCursor::KeepAnchor);
                mark.format.setBackground(QColor(0xff, 0xe0, 0x80));
                if (mark.cursor.selectionStart() == listing_.textCursor().selectionStart())
                    mark.format.setBackground(QColor(0xff, 0x96, 0x32));
                marks << mark;
            }
    }
    highlight_(marks);
}

} // namespace ravelin
