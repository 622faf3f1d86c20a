#pragma once

// The pieces the RichEdit1 model is made of: the formats selections give to
// ranges of characters, and the runs of one line in one of them.

#include "lines/Colour.h"

#include <QString>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin::richedit {

// The typeface a run asked for, kept beside the one that stands in for it
// when the system lacks it ("Fixedsys" on anything but Windows).
inline constexpr int RequestedFontName = QTextFormat::UserProperty + 1;

// Added lines go into the document in slices of about this many characters:
// an insert per line costs more than the text itself, and the whole run's
// text in one piece would be held twice at the end of a long run.
inline constexpr qsizetype SliceLength = qsizetype{1} << 20;

QString Latin1(std::string_view text);
TColour ColourOf(const QTextCharFormat& format);
std::string FontNameOf(const QTextCharFormat& format);
// Gives the format the typeface family asked for, kept as RequestedFontName.
// A missing typeface would fall to the system's default, which is
// proportional; the format shows in fallbackFamily then, the view's own
// fixed-pitch font, which keeps the columns.
void SetRequestedFont(QTextCharFormat& format, const QString& family,
                      const QString& fallbackFamily);

// What SetColour and SetFontName on selections left on a character: nothing,
// a colour, a typeface or both.
struct TRangeFormat {
    std::optional<TColour> Colour;
    int FontName = -1; // into the font names, -1 for none

    friend bool operator==(const TRangeFormat&, const TRangeFormat&) = default;
};

// Characters [Start, End()) of a line in one range format.
struct TRun {
    std::int32_t Start = 0;
    std::int32_t Length = 0;
    std::uint32_t Format = 0; // 0 is none, and no run holds it

    std::int32_t End() const noexcept { return Start + Length; }
};

struct TLine {
    std::int32_t Length = 0;  // characters, the line break not counted
    std::uint32_t Break = 0;  // the range format of the line break after it
    std::vector<TRun> Runs{}; // in order, apart
};

// Appends [start, end) in this format, joined to the run before it where
// they touch and agree.
void AppendRun(std::vector<TRun>& runs, std::int32_t start, std::int32_t end, std::uint32_t format);
// The runs' parts inside [from, to), moved by shift.
void AppendRuns(std::vector<TRun>& runs, const std::vector<TRun>& source, std::int32_t from,
                std::int32_t to, std::int32_t shift);
// The format of the run holding column, 0 where none does.
std::uint32_t RunFormat(const TLine& line, std::int32_t column);

} // namespace ravelin::richedit
