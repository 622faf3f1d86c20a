#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QPlainTextEdit;
class QWidget;

namespace ravelin {

class TFindDialog;

// Finding in the listing: Ctrl+F opens the find window (made when first
// asked for, beside the owner), F3 and Shift+F3 repeat the last find on or
// back, whether or not that window is open.
class TListingFind final : public QObject {
public:
    TListingFind(QWidget& owner, QPlainTextEdit& listing);

    void Open();
    void Repeat(bool backward);
    // Finds text, or hex bytes ("25 00 1a"), in the listing from the caret
    // on (or back), round past its end; false when there is none.
    bool Find(const QString& text, bool hex, bool backward);

private:
    TFindDialog& Dialog();

    QWidget& owner_;
    QPlainTextEdit& listing_;
    QPointer<TFindDialog> dialog_;
    QString text_;
    bool hex_ = false;
};

} // namespace ravelin
