#include "ListingFind.h"

#include "FindDialog.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace ravelin {

TListingFind::TListingFind(QWidget& owner, QPlainTextEdit& listing)
    : owner_(owner), listing_(listing)
{
}

TFindDialog& TListingFind::Dialog()
{
    if (!dialog_) {
        dialog_ = new TFindDialog(&owner_);
        connect(dialog_, &TFindDialog::FindAsked, this,
                [this](const QString& text, bool hex, bool back) {
                    text_ = text;
                    hex_ = hex;
                    dialog_->Say(Find(text, hex, back) ? QString() : QStringLiteral("Not found"));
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
    Dialog().Say(found ? QString() : QStringLiteral("Not found"));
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
    return true;
}

} // namespace ravelin
