#pragma once

#include "RichEditFormats.h"
#include "lines/Colour.h"

#include <QString>
#include <QTextCharFormat>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin::richedit {

// The range formats the runs of the RichEdit1 model refer to by number, each
// with the character format it shows as; 0 is none. A format is made once
// and kept as long as the model: selections give few.
class TRangeFormats {
public:
    // Gives characters [start, end) of the lines this colour or typeface
    // over the formats they have; line i starts at starts[i], and the first
    // line holds start.
    void SetColour(std::span<TLine> lines, std::span<const std::int64_t> starts, std::size_t first,
                   std::int64_t start, std::int64_t end, TColour colour);
    void SetFontName(std::span<TLine> lines, std::span<const std::int64_t> starts,
                     std::size_t first, std::int64_t start, std::int64_t end,
                     std::string_view name);

    // The family a typeface the system lacks shows in, for formats made
    // from now on.
    void SetFallbackFamily(const QString& family) { fallbackFamily_ = family; }
    const QTextCharFormat& CharFormat(std::uint32_t number) const { return charFormats_[number]; }

private:
    // The format's number, made if new.
    std::uint32_t Number(const TRangeFormat& format);
    // The typeface's number, as TRangeFormat::FontName holds it.
    int FontNumber(std::string_view name);
    template <typename TChange>
    void Restyle(std::span<TLine> lines, std::span<const std::int64_t> starts, std::size_t first,
                 std::int64_t start, std::int64_t end, TChange change);

    std::vector<TRangeFormat> formats_{TRangeFormat{}};
    std::vector<QTextCharFormat> charFormats_{QTextCharFormat()};
    std::vector<std::string> fontNames_;
    QString fallbackFamily_;
    std::vector<TRun> scratch_;
};

} // namespace ravelin::richedit
