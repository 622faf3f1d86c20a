#include "RecordKind.h"

#include "base/HexText.h"
#include "stream/RecordTypes.h"

#include <algorithm>

namespace ravelin {
namespace {

struct TKindEntry {
    TKindId Id;
    std::string_view Label;
    TColour Colour;
};

constexpr std::array<TKindEntry, 5> MediaKinds{{
    {TKindId::AudioPes, "(aud-P)", Colours::Blue},
    {TKindId::Audio, "(audio)", Colours::Green},
    {TKindId::VideoPes, "(vid-P)", Colours::Red},
    {TKindId::VideoSequence, "(vid-H)", Colours::Maroon},
    {TKindId::Video, "(video)", Colours::Purple},
}};

constexpr TKindId MediaKindId(std::uint8_t type, std::uint8_t subtype) noexcept
{
    if (type == AudioType)
        return subtype == AudioPesSubtype ? TKindId::AudioPes : TKindId::Audio;
    if (type == VideoType)
        return subtype == VideoPesSubtype   ? TKindId::VideoPes
               : subtype == SequenceSubtype ? TKindId::VideoSequence
                                            : TKindId::Video;
    return TKindId::Other;
}

// Every kind made once: a line looks its kind up rather than building it.
constexpr auto MediaRecordKinds = [] {
    std::array<TRecordKind, MediaKinds.size()> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        kinds[i].Id = MediaKinds[i].Id;
        std::copy(MediaKinds[i].Label.begin(), MediaKinds[i].Label.end(), kinds[i].Label.begin());
        kinds[i].Colour = MediaKinds[i].Colour;
    }
    return kinds;
}();

constexpr auto OtherRecordKinds = [] {
    std::array<TRecordKind, 256> kinds{};
    for (std::size_t type = 0; type < kinds.size(); ++type) {
        const auto digits = Hex2(static_cast<std::uint8_t>(type));
        kinds[type].Label = {'(', '0', 'x', digits[0], digits[1], ')', ' '};
    }
    return kinds;
}();

} // namespace

TRecordKind RecordKind(std::uint8_t type, std::uint8_t subtype) noexcept
{
    const TKindId id = MediaKindId(type, subtype);
    return id == TKindId::Other ? OtherRecordKinds[type]
                                : MediaRecordKinds[static_cast<std::size_t>(id)];
}

} // namespace ravelin
