/*
 * Builds the colour legend as a single rich-text label holding two HTML tables. The first gives
 * the listing's colours: one row per labelled record kind, plus rows for the size field and the
 * red bytes. The second gives the chunk map's colours, one row per chunk class, in the colours
 * ChunkClassColour gives the map.
 */
#include "ColourLegend.h"

#include "ChunkMapView.h"
#include "analysis/ChunkMap.h"
#include "lines/Colour.h"
#include "lines/RecordKind.h"

#include <QColor>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>

#include <cstddef>

namespace ravelin {
namespace {

// The colour as "#rrggbb", ready for a style attribute.
QString Html(TColour colour)
{
    return QColor(colour.R, colour.G, colour.B).name();
}

// A swatch cell of four non-breaking spaces on the colour, then the text.
QString LegendRow(const QString& colour, const QString& what)
{
    return QStringLiteral("<tr><td style='background:%1'>&nbsp;&nbsp;&nbsp;&nbsp;</td>"
                          "<td>&nbsp;%2</td></tr>")
        .arg(colour, what);
}

} // namespace

TColourLegend::TColourLegend(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ColourLegend"));
    setWindowTitle(QStringLiteral("Colour legend"));
    QString rows;
    // Each labelled kind as a record of it shows.
    for (const TLabelledKind& labelled : LabelledKinds) {
        const TRecordKind kind = RecordKind(labelled.Type, labelled.Subtype);
        // The label is the first seven characters of the kind's text, trimmed; the kind's colour
        // is read without a check, so each labelled kind must have one.
        rows +=
            LegendRow(Html(*kind.Colour), QStringLiteral("%1 label: %2 record")
                                              .arg(QLatin1String(kind.Text().data(), 7).trimmed(),
                                                   QLatin1String(kind.Name())));
    }
    rows += LegendRow(Html(Colours::Green), QStringLiteral("size=: the payload size (hex)"));
    rows += LegendRow(Html(Colours::Red),
                      QStringLiteral("the three bytes before the payload, and the window "
                                     "bytes past a payload shorter than 16 bytes"));
    QString map;
    for (std::size_t c = 0; c < ChunkClassCount; ++c) {
        const auto chunkClass = static_cast<TChunkClass>(c);
        map += LegendRow(ChunkClassColour(chunkClass).name(),
                         QLatin1String(ChunkClassName(chunkClass)) + QStringLiteral(" chunk"));
    }
    // Parented to the dialog, which deletes it with itself.
    auto* text = new QLabel(QStringLiteral("<b>The listing</b><table>%1</table>"
                                           "<br><b>The Recording window's chunk map</b>"
                                           "<table>%2</table>")
                                .arg(rows, map),
                            this);
    text->setObjectName(QStringLiteral("LegendText"));
    (new QVBoxLayout(this))->addWidget(text);
}

} // namespace ravelin
