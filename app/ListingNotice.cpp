/*
 * A tooltip-coloured bar with a text label, an offer button and a close button, hidden until Say
 * is called. Say keeps the full text and the offer's callback, shows and raises the bar, and fits
 * the text to the label's width. Each resize fits the text again, while the tooltip keeps the full
 * text. Taking the offer or closing the bar clears it, and the callback runs at most once for each
 * Say.
 */
#include "ListingNotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace ravelin {
namespace {

// The strip between the labels (top 112) and RichEdit1 (top 136).
constexpr int Top = 113;
// The bar's height in pixels, and its gap in pixels from the right edge of the widget it follows.
constexpr int Height = 22;
constexpr int Gap = 12;

} // namespace

TListingNotice::TListingNotice(QWidget* parent)
    : QFrame(parent), text_(new QLabel(this)), offer_(new QPushButton(this))
{
    setObjectName(QStringLiteral("ListingNotice"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette shade = palette();
    // Tooltip colours set the bar apart from the window's own controls.
    shade.setColor(QPalette::Window, shade.color(QPalette::ToolTipBase));
    shade.setColor(QPalette::WindowText, shade.color(QPalette::ToolTipText));
    setPalette(shade);
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("x"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    // The offer never takes focus or becomes a default button, so focus stays where it was when
    // the offer is clicked.
    offer_->setAutoDefault(false);
    offer_->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(text_, 1);
    layout->addWidget(offer_);
    layout->addWidget(close);
    connect(offer_, &QPushButton::clicked, this, &TListingNotice::Take);
    connect(close, &QToolButton::clicked, this, &TListingNotice::Clear);
    hide();
}

void TListingNotice::Say(const QString& text, const QString& offer, std::function<void()> take)
{
    said_ = text;
    take_ = std::move(take);
    offer_->setText(offer);
    offer_->setVisible(!offer.isEmpty());
    setToolTip(text);
    show();
    raise();
    ShowText();
}

void TListingNotice::Clear()
{
    said_.clear();
    take_ = nullptr;
    hide();
}

QString TListingNotice::Text() const
{
    // isVisibleTo also counts a bar that will show once its parent does, so the text is reported
    // before the window is on screen.
    return isVisible() || isVisibleTo(parentWidget()) ? said_ : QString();
}

QString TListingNotice::Offer() const
{
    // Once the offer is taken or cleared this is empty, even though the button keeps its text.
    return take_ ? offer_->text() : QString();
}

void TListingNotice::Take()
{
    // The offer is taken once: what it does says what comes next.
    std::function<void()> take = std::move(take_);
    // Clear runs before the callback, so the callback may Say a new notice without it being wiped
    // straight away.
    Clear();
    if (take)
        take();
}

void TListingNotice::Place(const QWidget& after, const QWidget& listing)
{
    const int left = after.geometry().right() + Gap;
    const int right = listing.geometry().right();
    // When the other widget's right edge passes the listing's, the width is held at 0 instead of
    // going negative.
    setGeometry(left, Top, std::max(0, right - left), Height);
}

void TListingNotice::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    ShowText();
}

void TListingNotice::ShowText()
{
    // The label shows only as much text as fits its current width and ends it with an ellipsis.
    text_->setText(
        text_->fontMetrics().elidedText(said_, Qt::ElideRight, std::max(0, text_->width())));
}

} // namespace ravelin
