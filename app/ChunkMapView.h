#pragma once

#include "MapTimeline.h"
#include "analysis/ChunkMap.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QPainter;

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
// what the chunk is, over an axis of playing time from the PTS on which
// the PTS's jumps are marked. Hovering names the chunks under the pointer
// and their time; a click chooses those chunks.
class TChunkMapView final : public QWidget {
    Q_OBJECT

public:
    explicit TChunkMapView(QWidget* parent = nullptr);

    // expectedChunks: while a walk goes on, the chunks the file holds, so
    // that the map keeps the scale it will have and fills from the left.
    void SetMap(TChunkMap map, std::optional<std::int64_t> expectedChunks = std::nullopt);
    const TChunkMap& Map() const noexcept { return map_; }
    // While every byte is read after the tables: the chunks read so far,
    // from the first. The others show washed out, judged by their tables
    // alone. None: every chunk shown was read as the map says.
    void SetFullyRead(std::optional<std::int64_t> chunks);
    std::optional<std::int64_t> FullyRead() const noexcept { return fullyRead_; }

    // What the pointer at x names, as its tooltip shows it.
    QString DescribeAt(int x) const;
    // The chunks a click at x chooses: those its tooltip names, all the
    // chunks under the pointer (one, until chunks outnumber pixels).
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
    std::optional<TChoice> ChunksIn(const TMapColumn& column) const;
    QString TimeText(const TMapColumn& column) const;
    void PaintAxis(QPainter& painter, const QRect& bar);

    bool TablesOnly(const TMapColumn& column) const noexcept;

    TChunkMap map_;
    std::optional<std::int64_t> fullyRead_;
    std::size_t shownBins_ = 0; // the map's, or as many as the chunks expected take
    TMapTimeline timeline_{map_};
};

} // namespace ravelin
