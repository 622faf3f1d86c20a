#include "Listing.h"

#include "interfaces/TextView.h"

namespace ravelin::test {

std::string DescribeLine(const TRecordLine& line)
{
    std::string text(line.Text());
    // A span over the line break is written with the break's two characters.
    for (const TColourSpan& span : line.Spans())
        text += " [" + std::string(ColourName(span.Colour)) + ' ' + std::to_string(span.Start) +
                '+' + std::to_string(span.Length + (span.OverLineBreak ? LineBreakLength : 0)) +
                ']';
    return text;
}

} // namespace ravelin::test
