#pragma once

#include "lines/Colour.h"
#include "lines/RecordLine.h"

#include <cstdint>
#include <string>

namespace ravelin::test {

// A line with its colour spans written inline: "text [red 73+8] [blue 63+7]".
std::string DescribeLine(const TRecordLine& line);

// A view's text, one line per line, each followed by the runs of its
// characters (line break included) whose colour is not black, written as
// " [red 73+8]". A whole listing compares in one assertion this way. Works
// for any view that gives its text with CR LF breaks and a colour per
// character: Text() and ColourAt(position).
template <typename TView> std::string DescribeView(const TView& view)
{
    const std::string& text = view.Text();
    std::string description;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::size_t breakEnd = std::min(lineEnd + 2, text.size());
        description.append(text, lineStart, lineEnd - lineStart);
        for (std::size_t at = lineStart; at < breakEnd;) {
            const TColour colour = view.ColourAt(static_cast<std::int64_t>(at));
            std::size_t runEnd = at + 1;
            while (runEnd < breakEnd && view.ColourAt(static_cast<std::int64_t>(runEnd)) == colour)
                ++runEnd;
            if (colour != Colours::Black)
                description += " [" + std::string(ColourName(colour)) + ' ' +
                               std::to_string(at - lineStart) + '+' + std::to_string(runEnd - at) +
                               ']';
            at = runEnd;
        }
        description += '\n';
        lineStart = breakEnd;
    }
    return description;
}

} // namespace ravelin::test
