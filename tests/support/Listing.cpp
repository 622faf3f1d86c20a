#include "Listing.h"

namespace ravelin::test {

std::string DescribeLine(const TRecordLine& line)
{
    std::string text(line.Text());
    for (const TColourSpan& span : line.Spans())
        text += " [" + std::string(ColourName(span.Colour)) + ' ' + std::to_string(span.Start) +
                '+' + std::to_string(span.Length) + ']';
    return text;
}

std::string DescribeView(const TMemoryTextView& view)
{
    std::string description;
    const std::string& text = view.Text();
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        auto lineEnd = text.find("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        const std::size_t breakEnd = std::min(lineEnd + 2, text.size());
        description.append(text, lineStart, lineEnd - lineStart);
        std::size_t at = lineStart;
        while (at < breakEnd) {
            const TColour colour = view.ColourAt(static_cast<std::int64_t>(at));
            std::size_t runEnd = at + 1;
            while (runEnd < breakEnd && view.ColourAt(static_cast<std::int64_t>(runEnd)) == colour)
                ++runEnd;
            if (colour != Colours::Black)
                description += " [" + std::string(ColourName(colour)) + ' ' +
                               std::to_string(at - lineStart) + '+' +
                               std::to_string(runEnd - at) + ']';
            at = runEnd;
        }
        description += '\n';
        lineStart = breakEnd;
    }
    return description;
}

} // namespace ravelin::test
