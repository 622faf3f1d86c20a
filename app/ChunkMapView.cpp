/*
 * Draws a recording's chunk map as a bar of one-pixel columns over a time axis, and answers hovers
 * and clicks on it. SetMap stores the map, fixes the scale in shownBins_ and rebuilds the
 * timeline, while SetFullyRead chooses which columns show washed out. ColumnAt turns an x into the
 * bins that pixel covers. Painting, the axis, the tooltip text and clicks all go through it, so
 * each names the same bins for the same pixel. DescribeAt and ChunksIn read those bins from map_,
 * and TimeText reads their times from timeline_.
 */
#include "ChunkMapView.h"

#include "base/TextFormat.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <array>

namespace ravelin {
namespace {

// Pixels kept below the bar for the tick marks and their labels.
constexpr int AxisHeight = 18;
constexpr int Margin = 4;
// Ticks run from the bar's left edge to its right, so there are AxisTicks - 1 gaps between them;
// PaintAxis divides by that count.
constexpr int AxisTicks = 6;
// The mark of a jump in the PTS: a dark red stroke over the bar's top.
constexpr QRgb JumpColour = 0x8b0000;

QString Clock(std::int64_t milliseconds)
{
    return QString::fromStdString(SignedClockText(milliseconds));
}

} // namespace

QColor ChunkClassColour(TChunkClass chunkClass)
{
    // Indexed by the class's value, so the entries must keep the order of TChunkClass, one for
    // each of its ChunkClassCount values.
    static constexpr std::array<QRgb, ChunkClassCount> colours{
        0x4c9a4c, // media: green
        0xa58fd0, // not judged: lavender
        0x3366cc, // master: blue
        0x9a9a9a, // zero: grey
        0xe08a00, // cut: orange
        0xd62020, // damaged: red
    };
    return QColor(colours[static_cast<std::size_t>(chunkClass)]);
}

TChunkMapView::TChunkMapView(QWidget* parent) : QWidget(parent)
{
    // Mouse moves arrive without a button held, so the tooltip can follow the pointer from column
    // to column.
    setMouseTracking(true);
    setMinimumHeight(minimumSizeHint().height());
}

void TChunkMapView::SetMap(TChunkMap map, std::optional<std::int64_t> expectedChunks)
{
    map_ = std::move(map);
    shownBins_ = map_.Bins.size();
    // The scale is the bins the expected chunks fill, rounded up: 1000 chunks at 64 per bin take
    // (1000 + 63) / 64 = 16 bins, so a map holding 5 bins so far fills the left 5/16 of the bar.
    if (expectedChunks && *expectedChunks > 0)
        shownBins_ = std::max(shownBins_,
                              static_cast<std::size_t>((*expectedChunks + map_.ChunksPerBin - 1) /
                                                       map_.ChunksPerBin));
    // Rebuilt after map_ is replaced, since the timeline is made from the map.
    timeline_ = TMapTimeline(map_);
    update();
}

void TChunkMapView::SetFullyRead(std::optional<std::int64_t> chunks)
{
    if (chunks == fullyRead_)
        return;
    fullyRead_ = chunks;
    update();
}

// Whether the column lies past the chunks read whole so far.
bool TChunkMapView::TablesOnly(const TMapColumn& column) const noexcept
{
    // Judged by the column's first bin alone: with 100 chunks read and a first bin holding chunks
    // 96 to 103, the column keeps full colour though four of its chunks are unread. A column whose
    // first bin lies past the map's end is never washed out.
    return fullyRead_ && column.First < map_.Bins.size() &&
           map_.Bins[column.First].FirstChunk >= *fullyRead_;
}

QRect TChunkMapView::BarRect() const
{
    // Both sides are kept at least 1, so ColumnAt and PaintAxis never divide by a zero width.
    return QRect(Margin, Margin, std::max(1, width() - 2 * Margin),
                 std::max(1, height() - 2 * Margin - AxisHeight));
}

std::optional<TMapColumn> TChunkMapView::ColumnAt(int x) const
{
    const QRect bar = BarRect();
    // The larger of the expected scale and the bins there are, so a map that outgrows the expected
    // count still fits the bar.
    const std::size_t bins = std::max(shownBins_, map_.Bins.size());
    if (bins == 0 || x < bar.left() || x > bar.right())
        return std::nullopt;
    const auto column = static_cast<std::size_t>(x - bar.left());
    const auto columns = static_cast<std::size_t>(bar.width());
    // Pixel column c covers bins [c * bins / width, (c + 1) * bins / width): with 1000 bins over
    // 400 pixels, column 0 covers [0, 2) and column 1 covers [2, 5).
    TMapColumn shown{column * bins / columns, (column + 1) * bins / columns};
    // Where bins are fewer than pixels, a column can come out empty: with 100 bins over 400
    // pixels, column 1 gives [0, 0), which becomes [0, 1), so neighbouring pixels show the same
    // bin. The end is then cut at the bins the map holds.
    shown.End = std::min(std::max(shown.End, shown.First + 1), map_.Bins.size());
    // Past what the walk has reached so far: nothing yet.
    if (shown.First >= shown.End)
        return std::nullopt;
    return shown;
}

// From the first chunk of the column's first bin with chunks to the last
// chunk of its last.
std::optional<TChunkMapView::TChoice> TChunkMapView::ChunksIn(const TMapColumn& column) const
{
    std::optional<std::size_t> first, last;
    // Bins with no chunks are passed over at either end, so the span starts and ends on chunks
    // that exist.
    for (std::size_t i = column.First; i < column.End; ++i)
        if (map_.Bins[i].Chunks > 0) {
            first = first.value_or(i);
            last = i;
        }
    if (!first)
        return std::nullopt;
    const TChunkBin& end = map_.Bins[*last];
    const std::int64_t from = map_.Bins[*first].FirstChunk;
    // With bins starting at chunks 10 (4 chunks), 14 (none) and 14 (3 chunks), the choice is chunk
    // 10 with a count of 14 + 3 - 10 = 7.
    return TChoice{from, end.FirstChunk + end.Chunks - from};
}

std::optional<TChunkMapView::TChoice> TChunkMapView::ChunksAt(int x) const
{
    const auto column = ColumnAt(x);
    // The same span DescribeAt names, so a click chooses what the tooltip showed.
    return column ? ChunksIn(*column) : std::nullopt;
}

QString TChunkMapView::TimeText(const TMapColumn& column) const
{
    const auto play = timeline_.PlayMsAt(column.First);
    if (!play)
        return QStringLiteral("No PTS");
    bool own = false;
    // The column has a time of its own if any of its bins holds a PTS; otherwise the time shown is
    // the next one the timeline finds.
    for (std::size_t i = column.First; i < column.End; ++i)
        own = own || timeline_.HasPts(i);
    // Read as 0 where the first bin has no PTS, which then differs from any nonzero playing time.
    const std::int64_t pts = timeline_.PtsMsAt(column.First).value_or(0);
    QString text = own ? QStringLiteral("Time %1").arg(Clock(static_cast<std::int64_t>(*play)))
                       : QStringLiteral("No PTS of its own; the next is at %1")
                             .arg(Clock(static_cast<std::int64_t>(*play)));
    if (pts != static_cast<std::int64_t>(*play))
        text += QStringLiteral(" (the PTS reads %1 from the first, after a jump)").arg(Clock(pts));
    for (const TPtsJump& jump : timeline_.Jumps())
        if (jump.Bin >= column.First && jump.Bin < column.End)
            text += QStringLiteral("\nThe PTS jumps %1 here: from %2 to %3")
                        .arg(jump.ToMs < jump.FromMs ? QStringLiteral("back")
                                                     : QStringLiteral("forward"),
                             Clock(jump.FromMs), Clock(jump.ToMs));
    return text;
}

QString TChunkMapView::DescribeAt(int x) const
{
    const auto column = ColumnAt(x);
    const auto chosen = column ? ChunksIn(*column) : std::nullopt;
    // An empty text makes the tooltip handler hide the tooltip.
    if (!chosen)
        return {};
    std::array<std::int64_t, ChunkClassCount> classes{};
    for (std::size_t i = column->First; i < column->End; ++i)
        for (std::size_t c = 0; c < ChunkClassCount; ++c)
            classes[c] += map_.Bins[i].Classes[c];
    const TChunkBin& first = map_.Bins[column->First];
    QString text;
    // A single chunk is named by the first bin's file offset and mark.
    if (chosen->Count == 1) {
        text = QStringLiteral("Chunk %1 (file offset %2): %3")
                   .arg(chosen->First)
                   .arg(first.FileOffset)
                   .arg(QLatin1String(ChunkClassName(first.Mark())));
    } else {
        QStringList counts;
        // Only the classes that occur are listed, in class order, each with its count.
        for (std::size_t c = 0; c < ChunkClassCount; ++c)
            if (classes[c] > 0)
                counts << QStringLiteral("%1 %2")
                              .arg(classes[c])
                              .arg(QLatin1String(ChunkClassName(static_cast<TChunkClass>(c))));
        text = QStringLiteral("Chunks %1-%2 (from file offset %3): %4")
                   .arg(chosen->First)
                   .arg(chosen->First + chosen->Count - 1)
                   .arg(first.FileOffset)
                   .arg(counts.join(QStringLiteral(", ")));
    }
    if (TablesOnly(*column))
        return text + QStringLiteral("\nOnly the record tables are read so far");
    return text + QLatin1Char('\n') + TimeText(*column);
}

void TChunkMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect bar = BarRect();
    painter.fillRect(bar, palette().color(QPalette::Base));
    for (int x = bar.left(); x <= bar.right(); ++x) {
        const auto column = ColumnAt(x);
        if (!column)
            continue;
        std::optional<TChunkClass> mark;
        // The column's mark is the greatest TChunkClass among its bins that hold chunks; empty
        // bins do not count.
        for (std::size_t i = column->First; i < column->End; ++i)
            if (map_.Bins[i].Chunks > 0)
                mark = std::max(mark.value_or(TChunkClass::Media), map_.Bins[i].Mark());
        if (!mark)
            continue;
        QColor colour = ChunkClassColour(*mark);
        if (TablesOnly(*column)) {
            // Half way to the background: judged by the tables alone.
            const QColor base = palette().color(QPalette::Base);
            // Each channel is averaged with the background's: the red 0xd62020, that is (214, 32,
            // 32), on a white base becomes (234, 143, 143).
            colour = QColor((colour.red() + base.red()) / 2, (colour.green() + base.green()) / 2,
                            (colour.blue() + base.blue()) / 2);
        }
        painter.fillRect(x, bar.top(), 1, bar.height(), colour);
    }
    painter.setPen(palette().color(QPalette::Mid));
    // Drawn after the columns so the frame stays on top; the rectangle is shrunk by one because a
    // one-pixel pen draws the right and bottom edges just past it.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    PaintAxis(painter, bar);
}

// The playing time under a few evenly spaced ticks, a label only where it
// says more than the one before; and a stroke where the PTS jumps.
void TChunkMapView::PaintAxis(QPainter& painter, const QRect& bar)
{
    // With no bins there is no axis at all, ticks included.
    if (map_.Bins.empty())
        return;
    const std::size_t bins = std::max(shownBins_, map_.Bins.size());
    const auto columns = static_cast<std::size_t>(bar.width());
    for (const TPtsJump& jump : timeline_.Jumps()) {
        // Placed on the same scale ColumnAt uses, so a stroke sits over the column holding its
        // bin; it is two pixels wide and a third of the bar high.
        const int x = bar.left() + static_cast<int>(jump.Bin * columns / bins);
        painter.fillRect(x, bar.top(), 2, bar.height() / 3, QColor(JumpColour));
    }
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int axisTop = bar.bottom() + 2;
    QString previous;
    int previousRight = -1;
    for (int tick = 0; tick < AxisTicks; ++tick) {
        // Ticks land on the bar's first and last pixels and evenly between them: a bar 400 wide
        // puts them at 0, 79, 159, 239, 319 and 399 from its left edge.
        const int x = bar.left() + (bar.width() - 1) * tick / (AxisTicks - 1);
        const auto column = ColumnAt(x);
        const auto play = column ? timeline_.PlayMsAt(column->First) : std::nullopt;
        painter.drawLine(x, axisTop, x, axisTop + 3);
        const QString label =
            play ? QString::fromStdString(ClockText(*play, false)) : QStringLiteral("-");
        const int labelWidth = metrics.horizontalAdvance(label);
        // Centred on the tick but kept inside the widget.
        const int left = std::clamp(x - labelWidth / 2, 0, std::max(0, width() - labelWidth));
        // The tick is still drawn; only its label is left out when it repeats the last label drawn
        // or would touch or overlap it.
        if (label == previous || left <= previousRight)
            continue;
        painter.drawText(left, axisTop + 4 + metrics.ascent(), label);
        previous = label;
        previousRight = left + labelWidth;
    }
}

void TChunkMapView::mouseMoveEvent(QMouseEvent* event)
{
    const int x = static_cast<int>(event->position().x());
    // Shown on every move rather than after Qt's tooltip delay; an empty text hides the tooltip.
    QToolTip::showText(event->globalPosition().toPoint(), DescribeAt(x), this);
    QWidget::mouseMoveEvent(event);
}

bool TChunkMapView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = DescribeAt(help->pos().x());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // Every tooltip event is taken here, so QWidget shows none of its own.
        return true;
    }
    return QWidget::event(event);
}

void TChunkMapView::mousePressEvent(QMouseEvent* event)
{
    // Only a left click on a column with chunks emits the signal; the base class gets every press.
    if (event->button() == Qt::LeftButton)
        if (const auto chunks = ChunksAt(static_cast<int>(event->position().x())))
            Q_EMIT ChunksClicked(chunks->First, chunks->Count);
    QWidget::mousePressEvent(event);
}

} // namespace ravelin
