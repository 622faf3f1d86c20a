#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextEdit>

#include <functional>

class QPlainTextEdit;
class QWidget;

namespace ravelin {

class TFindDialog;

// Finding in the listing: Ctrl+F opens the find window (made when first
// asked for, beside the owner), F3 and Shift+F3 repeat the last find on or
// back, whether or not that window is open.
class TListingFind final : public QObject {
public:
    // What the find marks in the listing goes to highlight, as extra
    // selections; none once the find window closes.
    using THighlight = std::function<void(const QList<QTextEdit::ExtraSelection>&)>;
    TListingFind(QWidget& owner, QPlainTextEdit& listing, THighlight highlight);

    void Open();
    void Repeat(bool backward);
    // Finds text, or hex bytes ("25 00 1a"), in the listing from the caret
    // on (or back), round past its end; false when there is none.
    bool Find(const QString& text, bool hex, bool backward);

private:
    TFindDialog& Dialog();
    QString Said(bool found) const;
    void Highlight();

    QWidget& owner_;
    QPlainTextEdit& listing_;
    THighlight highlight_;
    QPointer<TFindDialog> dialog_;
    QString text_;
    bool hex_ = false;
};

} // namespace ravelin
