/*
 * Turns a colour into its lower-case name in the colour table by a linear search of the six
 * entries, matching all three channels exactly.
 */
#include "Colour.h"

#include <array>
#include <utility>

namespace ravelin {

std::string_view ColourName(TColour colour) noexcept
{
    static constexpr std::array<std::pair<TColour, std::string_view>, 6> Names{{
        {Colours::Black, "black"},
        {Colours::Red, "red"},
        {Colours::Maroon, "maroon"},
        {Colours::Green, "green"},
        {Colours::Blue, "blue"},
        {Colours::Purple, "purple"},
    }};
    for (const auto& [known, name] : Names)
        if (known == colour)
            return name;
    // Any colour whose channels match no table entry.
    return "other";
}

} // namespace ravelin
