/*
 * Gives the blocks in sight the model's runs as layout formats before each paint. Starting at the
 * block the scroll bar's value names, it adds the blocks' heights until they pass the viewport's,
 * formatting each. ShowFormats turns the runs into format ranges and skips a block whose layout
 * already has them.
 */
#include "RichEditHighlighter.h"

#include "RichEditRangeFormats.h"

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtGlobal>

#include <cstddef>

namespace ravelin {

using namespace richedit;

void TRichEditHighlighter::ShowVisibleFormats(std::span<const TLine> lines)
{
    if (lines.empty())
        return;
    const QTextDocument& document = *edit_.document();
    const QAbstractTextDocumentLayout& layout = *document.documentLayout();
    const int height = edit_.viewport()->height();
    qreal covered = 0;
    for (QTextBlock block = document.findBlockByLineNumber(edit_.verticalScrollBar()->value());
         block.isValid() && covered <= height; block = block.next()) {
        ShowFormats(block, lines[static_cast<std::size_t>(block.blockNumber())]);
        covered += layout.blockBoundingRect(block).height();
    }
}

void TRichEditHighlighter::ShowFormats(const QTextBlock& block, const TLine& line)
{
    QTextLayout* layout = block.layout();
    // An input method's text in progress shows with its own formats.
    if (layout == nullptr || !layout->preeditAreaText().isEmpty())
        return;
    QList<QTextLayout::FormatRange> ranges;
    ranges.reserve(static_cast<qsizetype>(line.Runs.size()));
    // Run columns are block positions already; formats_ turns the run's format number into a
    // character format.
    for (const TRun& run : line.Runs)
        ranges.append({run.Start, run.Length, formats_.CharFormat(run.Format)});
    // Equal ranges return early, so a paint that finds nothing new marks nothing dirty.
    if (ranges == layout->formats())
        return;
    layout->setFormats(ranges);
    // Lays the block out again, without reporting a change of the text.
    edit_.document()->markContentsDirty(block.position(), block.length());
}

} // namespace ravelin
