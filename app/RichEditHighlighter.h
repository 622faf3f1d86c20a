#pragma once

#include "RichEditFormats.h"

#include <span>

class QPlainTextEdit;
class QTextBlock;

namespace ravelin {

namespace richedit {
class TRangeFormats;
}

// Shows the range formats of the RichEdit1 model (RichEditBinding.h) as the
// layout formats of the blocks the edit paints, the way a syntax highlighter
// colours. Lines out of sight get theirs when they come into sight, so a
// long listing costs no layout per line.
class TRichEditHighlighter {
public:
    TRichEditHighlighter(QPlainTextEdit& edit, const richedit::TRangeFormats& formats)
        : edit_(edit), formats_(formats)
    {
    }

    // Before the edit paints: the lines' formats to the blocks in sight,
    // line i being block i; nothing for no lines.
    void ShowVisibleFormats(std::span<const richedit::TLine> lines);

private:
    void ShowFormats(const QTextBlock& block, const richedit::TLine& line);

    QPlainTextEdit& edit_;
    const richedit::TRangeFormats& formats_;
};

} // namespace ravelin
