/*
 * Converts between Qt character formats and the model's colour and typeface name, and builds the
 * ordered run lists a line keeps, where touching runs of one format merge and format 0 is never
 * stored.
 */
#include "RichEditFormats.h"

#include "lines/Colour.h"

#include <QColor>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin::richedit {

QString Latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// No foreground means black; each channel is cut to 8 bits.
TColour ColourOf(const QTextCharFormat& format)
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return Colours::Black;
    const QColor colour = format.foreground().color();
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

// The requested name wins over the family that stands in for it.
std::string FontNameOf(const QTextCharFormat& format)
{
    if (format.hasProperty(RequestedFontName))
        return format.stringProperty(RequestedFontName).toLatin1().toStdString();
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? std::string() : families.front().toLatin1().toStdString();
}

void SetRequestedFont(QTextCharFormat& format, const QString& family, const QString& fallbackFamily)
{
    format.setProperty(RequestedFontName, family);
    format.setFontFamilies(QStringList{QFontDatabase::hasFamily(family) ? family : fallbackFamily});
}

// Empty ranges and format 0 add nothing; a run {2, 3, 5} followed by 5..8 in format 5 becomes {2,
// 6, 5}.
void AppendRun(std::vector<TRun>& runs, std::int32_t start, std::int32_t end, std::uint32_t format)
{
    if (start >= end || format == 0)
        return;
    if (!runs.empty() && runs.back().End() == start && runs.back().Format == format) {
        runs.back().Length += end - start;
        return;
    }
    runs.push_back({start, end - start, format});
}

void AppendRuns(std::vector<TRun>& runs, const std::vector<TRun>& source, std::int32_t from,
                std::int32_t to, std::int32_t shift)
{
    // Clipping leaves start at or past end for a run outside [from, to), and AppendRun then drops
    // it.
    for (const TRun& run : source)
        AppendRun(runs, std::max(run.Start, from) + shift, std::min(run.End(), to) + shift,
                  run.Format);
}

std::uint32_t RunFormat(const TLine& line, std::int32_t column)
{
    // The first run ending after column decides; a column before that run's start lies in a gap.
    for (const TRun& run : line.Runs)
        if (column < run.End())
            return column >= run.Start ? run.Format : 0;
    return 0;
}

} // namespace ravelin::richedit
