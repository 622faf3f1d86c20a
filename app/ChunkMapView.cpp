#include "ChunkMapView.h"

#include "analysis/PesHeader.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>

namespace ravelin {
namespace {

constexpr int AxisHeight = 18;
constexpr int Margin = 4;
constexpr int AxisTicks = 6;

} // namespace

QColor ChunkClassColour(TChunkClass chunkClass)
{
    static constexpr std::array<QRgb, ChunkClassCount> colours{
        0x4c9a4c, // media: green
        0x3366cc, // master: blue
        0x9a9a9a, // zero: grey
        0xe08a00, // cut: orange
        0xd62020, // damaged: red
    };
    return QColor(colours[static_cast<std::size_t>(chunkClass)]);
}

QString ClockText(double seconds, bool milliseconds)
{
    const auto ms = static_cast<std::int64_t>(std::llround(std::max(0.0, seconds) * 1000));
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(ms / 3'600'000)
                       .arg(ms / 60'000 % 60, 2, 10, QLatin1Char('0'))
                       .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'));
    if (milliseconds)
        text += QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

TChunkMapView::TChunkMapView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumHeight(minimumSizeHint().height());
}

void TChunkMapView::SetMap(TChunkMap map)
{
    map_ = std::move(map);
    firstPts_.reset();
    for (const TChunkBin& bin : map_.Bins)
        if (bin.Pts) {
            firstPts_ = bin.Pts;
            break;
        }
    update();
}

QRect TChunkMapView::BarRect() const
{
    return QRect(Margin, Margin, std::max(1, width() - 2 * Margin),
                 std::max(1, height() - 2 * Margin - AxisHeight));
}

std::optional<TMapColumn> TChunkMapView::ColumnAt(int x) const
{
    const QRect bar = BarRect();
    const std::size_t bins = map_.Bins.size();
    if (bins == 0 || x < bar.left() || x > bar.right())
        return std::nullopt;
    const auto column = static_cast<std::size_t>(x - bar.left());
    const auto columns = static_cast<std::size_t>(bar.width());
    TMapColumn shown{column * bins / columns, (column + 1) * bins / columns};
    shown.End = std::max(shown.End, shown.First + 1);
    return shown;
}

std::optional<double> TChunkMapView::SecondsAt(const TMapColumn& column) const
{
    if (!firstPts_)
        return std::nullopt;
    for (std::size_t i = column.First; i < map_.Bins.size(); ++i)
        if (const auto pts = map_.Bins[i].Pts)
            return *pts >= *firstPts_ ? double(*pts - *firstPts_) / PtsTicksPerSecond : 0.0;
    return std::nullopt;
}

std::optional<TChunkMapView::TChoice> TChunkMapView::ChunksAt(int x) const
{
    const auto column = ColumnAt(x);
    if (!column)
        return std::nullopt;
    // The column's worst chunk lies somewhere in its worst bin, so the whole
    // bin is chosen.
    std::size_t worst = column->First;
    for (std::size_t i = column->First; i < column->End; ++i)
        if (map_.Bins[i].Chunks > 0 &&
            (map_.Bins[worst].Chunks == 0 || map_.Bins[i].Mark() > map_.Bins[worst].Mark()))
            worst = i;
    if (map_.Bins[worst].Chunks == 0)
        return std::nullopt;
    return TChoice{map_.Bins[worst].FirstChunk, map_.ChunksPerBin};
}

QString TChunkMapView::DescribeAt(int x) const
{
    const auto column = ColumnAt(x);
    if (!column)
        return {};
    const TChunkBin& first = map_.Bins[column->First];
    const TChunkBin& last = map_.Bins[column->End - 1];
    std::array<std::int64_t, ChunkClassCount> classes{};
    std::int64_t chunks = 0;
    for (std::size_t i = column->First; i < column->End; ++i) {
        chunks += map_.Bins[i].Chunks;
        for (std::size_t c = 0; c < ChunkClassCount; ++c)
            classes[c] += map_.Bins[i].Classes[c];
    }
    if (chunks == 0)
        return {};
    QString text;
    if (chunks == 1) {
        text = QStringLiteral("Chunk %1 (file offset %2): %3")
                   .arg(first.FirstChunk)
                   .arg(first.FileOffset)
                   .arg(QLatin1String(ChunkClassName(first.Mark())));
    } else {
        const std::int64_t lastChunk = last.FirstChunk + map_.ChunksPerBin - 1;
        QStringList counts;
        for (std::size_t c = 0; c < ChunkClassCount; ++c)
            if (classes[c] > 0)
                counts << QStringLiteral("%1 %2")
                              .arg(classes[c])
                              .arg(QLatin1String(ChunkClassName(static_cast<TChunkClass>(c))));
        text = QStringLiteral("Chunks %1-%2 (from file offset %3): %4")
                   .arg(first.FirstChunk)
                   .arg(lastChunk)
                   .arg(first.FileOffset)
                   .arg(counts.join(QStringLiteral(", ")));
    }
    const bool ownPts = std::any_of(map_.Bins.begin() + static_cast<std::ptrdiff_t>(column->First),
                                    map_.Bins.begin() + static_cast<std::ptrdiff_t>(column->End),
                                    [](const TChunkBin& bin) { return bin.Pts.has_value(); });
    if (const auto seconds = SecondsAt(*column))
        text += QString::fromLatin1(ownPts ? "\nTime %1 from the first PTS"
                                           : "\nNo PTS of its own; the next is at %1")
                    .arg(ClockText(*seconds, true));
    else
        text += QStringLiteral("\nNo PTS");
    return text;
}

void TChunkMapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect bar = BarRect();
    painter.fillRect(bar, palette().color(QPalette::Base));
    for (int x = bar.left(); x <= bar.right(); ++x) {
        const auto column = ColumnAt(x);
        if (!column)
            break;
        std::optional<TChunkClass> mark;
        for (std::size_t i = column->First; i < column->End; ++i)
            if (map_.Bins[i].Chunks > 0)
                mark = std::max(mark.value_or(TChunkClass::Media), map_.Bins[i].Mark());
        if (mark)
            painter.fillRect(x, bar.top(), 1, bar.height(), ChunkClassColour(*mark));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(bar.adjusted(0, 0, -1, -1));

    // The time axis: the time of the chunks under a few evenly spaced ticks.
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int axisTop = bar.bottom() + 2;
    for (int tick = 0; tick < AxisTicks && !map_.Bins.empty(); ++tick) {
        const int x = bar.left() + (bar.width() - 1) * tick / (AxisTicks - 1);
        const auto column = ColumnAt(x);
        const auto seconds = column ? SecondsAt(*column) : std::nullopt;
        painter.drawLine(x, axisTop, x, axisTop + 3);
        const QString label = seconds ? ClockText(*seconds, false) : QStringLiteral("-");
        const int labelWidth = metrics.horizontalAdvance(label);
        const int left = std::clamp(x - labelWidth / 2, 0, std::max(0, width() - labelWidth));
        painter.drawText(left, axisTop + 4 + metrics.ascent(), label);
    }
}

void TChunkMapView::mouseMoveEvent(QMouseEvent* event)
{
    const int x = static_cast<int>(event->position().x());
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
        return true;
    }
    return QWidget::event(event);
}

void TChunkMapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        if (const auto chunks = ChunksAt(static_cast<int>(event->position().x())))
            Q_EMIT ChunksClicked(chunks->First, chunks->Count);
    QWidget::mousePressEvent(event);
}

} // namespace ravelin
