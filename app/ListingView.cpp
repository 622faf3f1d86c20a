#include "ListingView.h"

#include "EmptyView.h"
#include "ListedRecords.h"

#include <QColor>
#include <QEvent>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <string>

namespace ravelin {
namespace {

constexpr int MinZoom = -5;
constexpr int MaxZoom = 30;

} // namespace

TListingView::TListingView(QPlainTextEdit& edit, int designedPixels)
    : edit_(edit), designedPixels_(designedPixels)
{
    // The run colours its spans through the selection; while the view has
    // no focus the selection must not show, or the last span would stay
    // highlighted. Without brushes the text keeps its own colours.
    QPalette palette = edit_.palette();
    // The designed look under any application palette: uncoloured bytes
    // are black on white, the empty view's word grey.
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    palette.setBrush(QPalette::Inactive, QPalette::Highlight, Qt::NoBrush);
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText, Qt::NoBrush);
    edit_.setPalette(palette);
}

TListingView::~TListingView() = default;

void TListingView::Listed(std::unique_ptr<TListedRecords> listed, const TDisplaySettings& settings,
                          std::optional<std::int64_t> series3,
                          const std::function<std::optional<std::int64_t>()>& chunksHeld)
{
    listed_ = std::move(listed);
    mark_.clear();
    found_.clear();
    // The run's last span stays neither selected nor in sight: the view
    // opens at the listing's first line.
    edit_.setTextCursor(QTextCursor(edit_.document()));
    edit_.verticalScrollBar()->setValue(0);
    edit_.horizontalScrollBar()->setValue(0);
    listedRevision_ = edit_.document()->revision();
    const std::string hint = EmptyViewText(settings, *listed_, labelsChunk_, chunksHeld, series3);
    edit_.setPlaceholderText(
        QString::fromLocal8Bit(hint.data(), static_cast<qsizetype>(hint.size())));
    edit_.viewport()->update();
    if (listed_->LastChunk())
        labelsChunk_ = listed_->LastChunk();
}

QString TListingView::LineDetails(int line) const
{
    if (!listed_ || edit_.document()->revision() != listedRevision_)
        return {};
    const TListedLine* listed = listed_->AtLine(line);
    return listed ? QString::fromStdString(DescribeLine(*listed)) : QString();
}

QString TListingView::EmptyViewHint() const
{
    return edit_.placeholderText();
}

void TListingView::ShowFound(const QList<QTextEdit::ExtraSelection>& found)
{
    found_ = found;
    edit_.setExtraSelections(mark_ + found_);
}

bool TListingView::IsListed(std::int64_t chunk, std::size_t record) const
{
    return listed_ && listed_->LineOf(chunk, record).has_value();
}

std::optional<THiddenRecord> TListingView::Hidden() const
{
    return listed_ ? listed_->Hidden() : std::nullopt;
}

void TListingView::ShowRecord(std::int64_t chunk, std::size_t record)
{
    std::optional<std::int32_t> line;
    if (listed_)
        line = listed_->LineOf(chunk, record);
    if (line)
        PlaceCaretOnLine(*line);
}

void TListingView::PlaceCaretOnLine(int line)
{
    const QTextBlock block = edit_.document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    QTextCursor caret(block);
    edit_.setTextCursor(caret);
    edit_.centerCursor();
    // The line stays marked while the caret's window is not the active one.
    QTextEdit::ExtraSelection mark;
    mark.cursor = caret;
    mark.format.setBackground(QColor(0xff, 0xf2, 0xa8));
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    mark_ = {mark};
    edit_.setExtraSelections(mark_ + found_);
    edit_.setFocus();
}

bool TListingView::TakeViewportEvent(QEvent& event)
{
    switch (event.type()) {
    case QEvent::ToolTip: {
        const auto& help = static_cast<QHelpEvent&>(event);
        const QString details = LineDetails(edit_.cursorForPosition(help.pos()).blockNumber());
        if (details.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help.globalPos(), details, edit_.viewport());
        return true;
    }
    case QEvent::Wheel: {
        const auto& wheel = static_cast<QWheelEvent&>(event);
        if (wheel.modifiers() != Qt::ControlModifier)
            return false;
        const int delta = wheel.angleDelta().y();
        if (delta != 0)
            Zoom(delta > 0 ? 1 : -1);
        return true;
    }
    default: return false;
    }
}

void TListingView::Zoom(int steps)
{
    zoomSteps_ = std::clamp(zoomSteps_ + steps, MinZoom, MaxZoom);
    // The listing's fixed-pitch font keeps its family, so the columns stay
    // aligned at every size.
    QFont font = edit_.font();
    font.setPixelSize(designedPixels_ + zoomSteps_);
    edit_.setFont(font);
}

} // namespace ravelin
