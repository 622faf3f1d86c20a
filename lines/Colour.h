#pragma once

#include <cstdint>
#include <string_view>

namespace ravelin {

struct TColour {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

    // The Windows colour value 0x00BBGGRR.
    constexpr std::uint32_t Value() const noexcept
    {
        return R | (std::uint32_t{G} << 8) | (std::uint32_t{B} << 16);
    }
    friend constexpr bool operator==(TColour, TColour) noexcept = default;
};

// The colour table. Black is only what a run sets at its start; the others
// belong to the colour spans of record lines.
namespace Colours {
inline constexpr TColour Black{0, 0, 0};
inline constexpr TColour Red{255, 0, 0};
inline constexpr TColour Maroon{128, 0, 0};
inline constexpr TColour Green{0, 128, 0};
inline constexpr TColour Blue{0, 0, 255};
inline constexpr TColour Purple{128, 0, 128};
} // namespace Colours

// "black", "red", ... for the colours of the table; "other" for any other.
std::string_view ColourName(TColour colour) noexcept;

} // namespace ravelin
