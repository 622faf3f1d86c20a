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

} // namespace ravelin::test
