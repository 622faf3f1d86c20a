/*
 * Keeps the numbered table of range formats and restyles the runs over a span of lines. SetColour
 * and SetFontName hand Restyle a change to make to a format; Restyle walks the lines that meet the
 * range, splits their runs at its edges and replaces each covered format by the number Number
 * gives the changed one. A new entry, with its character format, is made only when no equal format
 * exists, and formats_ and charFormats_ grow together, so one number indexes both.
 */
#include "RichEditRangeFormats.h"

#include <QColor>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace ravelin::richedit {

std::uint32_t TRangeFormats::Number(const TRangeFormat& format)
{
    // A linear search, so equal formats share one number; a model makes few of them.
    const auto known = std::find(formats_.begin(), formats_.end(), format);
    if (known != formats_.end())
        return static_cast<std::uint32_t>(known - formats_.begin());
    QTextCharFormat chars;
    if (format.Colour)
        chars.setForeground(QColor(format.Colour->R, format.Colour->G, format.Colour->B));
    // FontName holds FontNumber's index into fontNames_; a negative value sets no typeface.
    if (format.FontName >= 0)
        SetRequestedFont(chars, Latin1(fontNames_[static_cast<std::size_t>(format.FontName)]),
                         fallbackFamily_);
    formats_.push_back(format);
    charFormats_.push_back(chars);
    return static_cast<std::uint32_t>(formats_.size() - 1);
}

int TRangeFormats::FontNumber(std::string_view name)
{
    // A name seen before keeps its number, so fontNames_ holds no duplicates.
    auto known = std::find(fontNames_.begin(), fontNames_.end(), name);
    if (known == fontNames_.end())
        known = fontNames_.insert(fontNames_.end(), std::string(name));
    return static_cast<int>(known - fontNames_.begin());
}

template <typename TChange>
void TRangeFormats::Restyle(std::span<TLine> lines, std::span<const std::int64_t> starts,
                            std::size_t first, std::int64_t start, std::int64_t end, TChange change)
{
    // The few formats a change meets, each changed once.
    std::array<std::pair<std::uint32_t, std::uint32_t>, 8> changed{};
    // Only the first eight formats met are cached old to new; any later one is looked up again
    // through Number, which gives the same number for an equal format.
    std::size_t known = 0;
    const auto restyled = [&](std::uint32_t format) {
        for (std::size_t i = 0; i < known; ++i)
            if (changed[i].first == format)
                return changed[i].second;
        TRangeFormat range = formats_[format];
        change(range);
        const std::uint32_t result = Number(range);
        if (known < changed.size())
            changed[known++] = {format, result};
        return result;
    };

    // Lines from first are visited only while they start before end; from and to clamp the range
    // to the line's own columns.
    for (std::size_t index = first; index < lines.size() && starts[index] < end; ++index) {
        TLine& line = lines[index];
        const std::int64_t lineStart = starts[index];
        const auto from = static_cast<std::int32_t>(std::max<std::int64_t>(start - lineStart, 0));
        const auto to =
            static_cast<std::int32_t>(std::min<std::int64_t>(end - lineStart, line.Length));
        if (from < to) {
            scratch_.clear();
            // Runs are taken in column order, and uncovered is the first column in range no run
            // has reached: characters without a run take format 0 changed. For example, runs [0,4)
            // format 2 and [6,10) format 3 restyled over [2,8) become [0,2) 2, [2,4) changed 2,
            // [4,6) changed 0, [6,8) changed 3, [8,10) 3.
            std::int32_t uncovered = from;
            for (const TRun& run : line.Runs) {
                if (run.End() <= from || run.Start >= to) {
                    if (run.Start >= to && uncovered < to) {
                        AppendRun(scratch_, uncovered, to, restyled(0));
                        uncovered = to;
                    }
                    AppendRun(scratch_, run.Start, run.End(), run.Format);
                    continue;
                }
                const std::int32_t inFrom = std::max(run.Start, from);
                const std::int32_t inTo = std::min(run.End(), to);
                AppendRun(scratch_, run.Start, inFrom, run.Format);
                AppendRun(scratch_, uncovered, inFrom, restyled(0));
                AppendRun(scratch_, inFrom, inTo, restyled(run.Format));
                AppendRun(scratch_, inTo, run.End(), run.Format);
                uncovered = inTo;
            }
            AppendRun(scratch_, uncovered, to, restyled(0));
            // Grows the line's storage once, to at least four runs, before the copy.
            if (line.Runs.capacity() < scratch_.size())
                line.Runs.reserve(std::max<std::size_t>(scratch_.size(), 4));
            line.Runs.assign(scratch_.begin(), scratch_.end());
        }
        // The break goes with its first half.
        const std::int64_t breakAt = lineStart + line.Length;
        // The last line has no break, so only earlier lines' breaks are restyled.
        if (index + 1 < lines.size() && start <= breakAt && breakAt < end)
            line.Break = restyled(line.Break);
    }
}

void TRangeFormats::SetColour(std::span<TLine> lines, std::span<const std::int64_t> starts,
                              std::size_t first, std::int64_t start, std::int64_t end,
                              TColour colour)
{
    Restyle(lines, starts, first, start, end,
            [colour](TRangeFormat& format) { format.Colour = colour; });
}

void TRangeFormats::SetFontName(std::span<TLine> lines, std::span<const std::int64_t> starts,
                                std::size_t first, std::int64_t start, std::int64_t end,
                                std::string_view name)
{
    const int font = FontNumber(name);
    Restyle(lines, starts, first, start, end,
            [font](TRangeFormat& format) { format.FontName = font; });
}

} // namespace ravelin::richedit
