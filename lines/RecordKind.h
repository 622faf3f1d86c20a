#pragma once

#include "lines/Colour.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ravelin {

// What a record is, as far as its line tells: the five kinds of audio and
// video record that have labels of their own, and every other type.
enum class TKindId : std::uint8_t { AudioPes, Audio, VideoPes, VideoSequence, Video, Other };

// The kind of one record, with its seven-character label and, for audio and
// video, the label's colour:
//
//   type   subtype    label      colour
//   0xC0   3          (aud-P)    blue
//   0xC0   any other  (audio)    green
//   0xE0   6          (vid-P)    red
//   0xE0   7          (vid-H)    maroon
//   0xE0   any other  (video)    purple
//   other  any        (0xTT)     none (TT the type in hex, then a space)
struct TRecordKind {
    TKindId Id = TKindId::Other;
    std::array<char, 7> Label{};
    std::optional<TColour> Colour;

    // "(aud-P)", "(0x01) "
    std::string_view Text() const noexcept { return {Label.data(), Label.size()}; }
    // The label without its parentheses and padding: "aud-P", "0x01".
    std::string_view Name() const noexcept
    {
        return Text().substr(1, Id == TKindId::Other ? 4 : 5);
    }
};

TRecordKind RecordKind(std::uint8_t type, std::uint8_t subtype) noexcept;

} // namespace ravelin
