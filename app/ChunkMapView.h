#pragma once

#include "analysis/ChunkMap.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace ravelin {

// The colour a chunk's mark has on the map.
QColor ChunkClassColour(TChunkClass chunkClass);

// One column of the map: the bins it shows, [First, End).
struct TMapColumn {
    std::size_t First = 0;
    std::size_t End = 0;
};

// The picture of a whole recording: a mark per chunk, or per pixel where
// chunks outnumber pixels (marked as the worst of its chunks), coloured by
// what the chunk is, over a time axis from the PTS. Hovering names the
// chunks under the pointer and their time; a click chooses the bin that
// gave the mark.
class TChunkMapView final : public QWidget {
    Q_OBJECT

public:
    explicit TChunkMapView(QWidget* parent = nullptr);

    void SetMap(TChunkMap map);
    const TChunkMap& Map() const noexcept { return map_; }

    // What the pointer at x names, as its tooltip shows it.
    QString DescribeAt(int x) const;
    // The chunks a click at x chooses: those of the worst bin under it, if
    // any chunk lies there (one, until chunks outnumber the bins).
    struct TChoice {
        std::int64_t First = 0;
        std::int64_t Count = 1;
    };
    std::optional<TChoice> ChunksAt(int x) const;

    QSize sizeHint() const override { return {600, 64}; }
    QSize minimumSizeHint() const override { return {120, 56}; }

Q_SIGNALS:
    void ChunksClicked(qint64 first, qint64 count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect BarRect() const;
    std::optional<TMapColumn> ColumnAt(int x) const;
    // Milliseconds from the recording's first PTS to the first PTS of the
    // bins.
    std::optional<std::uint64_t> MillisecondsAt(const TMapColumn& column) const;

    TChunkMap map_;
    std::optional<std::uint64_t> firstPts_;
};

} // namespace ravelin
