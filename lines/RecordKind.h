#pragma once

#include "lines/Colour.h"
#include "stream/RecordTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ravelin {

// What a record is, as far as its line tells: the five kinds of audio and
// video record that have labels of their own, and every other type.
enum class TKindId : std::uint8_t { AudioPes, Audio, VideoPes, VideoSequence, Video, Other };

// A kind with a label of its own: the records of Type with Subtype, or, for
// AnySubtype, with every subtype that no other kind of Type takes (Subtype
// is then one of them, to show the kind by).
struct TLabelledKind {
    TKindId Id;
    std::uint8_t Type;
    std::uint8_t Subtype;
    bool AnySubtype;
    std::string_view Label; // seven characters
    TColour Colour;
};

// Every labelled kind, in TKindId's order. A record of any other type is
// labelled "(0xTT) ", TT its type in hex, and has no colour of its own.
inline constexpr std::array<TLabelledKind, 5> LabelledKinds{{
    {TKindId::AudioPes, AudioType, AudioPesSubtype, false, "(aud-P)", Colours::Blue},
    {TKindId::Audio, AudioType, MpegDataSubtype, true, "(audio)", Colours::Green},
    {TKindId::VideoPes, VideoType, VideoPesSubtype, false, "(vid-P)", Colours::Red},
    {TKindId::VideoSequence, VideoType, SequenceSubtype, false, "(vid-H)", Colours::Maroon},
    {TKindId::Video, VideoType, IPictureSubtype, true, "(video)", Colours::Purple},
}};

// The kind of one record, with its seven-character label and, for a
// labelled kind, the label's colour.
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
