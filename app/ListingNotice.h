#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

namespace ravelin {

// A word beside the listing that asks for nothing: a bar in the strip
// between the summary labels and RichEdit1, right of the labels, with an
// offer the user may take with one click (a button) and a close button.
// It says why the listing shows what it shows (8-bit counts, a Series 3
// chunk read as a table, a record a filter hides, where a byte lies) and is
// no part of the designed controls, which it never covers.
class TListingNotice final : public QFrame {
public:
    explicit TListingNotice(QWidget* parent);

    // text, with an offer when `offer` is not empty; the full text is the
    // tooltip when the bar is too narrow for it.
    void Say(const QString& text, const QString& offer = {}, std::function<void()> take = {});
    void Clear();
    QString Text() const;
    QString Offer() const;
    // Takes the offer, as its button does.
    void Take();
    // Between `after`'s right edge and the listing's, just above it.
    void Place(const QWidget& after, const QWidget& listing);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowText();

    QLabel* text_;
    QPushButton* offer_;
    QString said_;
    std::function<void()> take_;
};

} // namespace ravelin
