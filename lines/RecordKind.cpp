#include "RecordKind.h"

#include "base/HexText.h"
#include "stream/RecordHeader.h"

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
        return subtype == 3 ? TKindId::AudioPes : TKindId::Audio;
    if (type == VideoType)
        return subtype == 6   ? TKindId::VideoPes
               : subtype == 7 ? TKindId::VideoSequence
                              : TKindId::Video;
    return TKindId::Other;
}

} // namespace

TRecordKind RecordKind(std::uint8_t type, std::uint8_t subtype) noexcept
{
    TRecordKind kind;
    kind.Id = MediaKindId(type, subtype);
    if (kind.IsMedia()) {
        const TKindEntry& entry = MediaKinds[static_cast<std::size_t>(kind.Id)];
        std::copy(entry.Label.begin(), entry.Label.end(), kind.Label.begin());
        kind.Colour = entry.Colour;
    } else {
        const auto digits = Hex2(type);
        kind.Label = {'(', '0', 'x', digits[0], digits[1], ')', ' '};
    }
    return kind;
}

} // namespace ravelin
