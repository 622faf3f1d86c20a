#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ravelin {

// What a record header's type (byte 3) and subtype (the low nibble of byte 2)
// say a record carries, as recorders write them. Only audio and video
// records have their payloads after the table, back to back, so only their
// sizes move the payload cursor; the others carry their data elsewhere or
// inline.

inline constexpr std::uint8_t CaptionType = 0x01;
inline constexpr std::uint8_t ExtendedDataType = 0x02;
inline constexpr std::uint8_t DataServicesType = 0x03;
inline constexpr std::uint8_t OtherDataType = 0x05;
inline constexpr std::uint8_t AudioType = 0xC0;
inline constexpr std::uint8_t VideoType = 0xE0;

inline constexpr std::uint8_t ContinuedSubtype = 0x2; // audio and video
inline constexpr std::uint8_t AudioPesSubtype = 0x3;
inline constexpr std::uint8_t MpegDataSubtype = 0x4;
inline constexpr std::uint8_t VideoPesSubtype = 0x6;
inline constexpr std::uint8_t SequenceSubtype = 0x7;
inline constexpr std::uint8_t IPictureSubtype = 0x8;
inline constexpr std::uint8_t Ac3Subtype = 0x9;
inline constexpr std::uint8_t PPictureSubtype = 0xA;
inline constexpr std::uint8_t BPictureSubtype = 0xB;
inline constexpr std::uint8_t GopSubtype = 0xC;
inline constexpr std::uint8_t InlineSubtype = 0xE; // captions and extended data

struct TRecordType {
    std::uint8_t Type;
    std::string_view Name;
    bool AudioOrVideo; // its payload follows the table and moves the cursor
};

// Every type a recorder writes, by type byte; any other is damage.
inline constexpr std::array<TRecordType, 6> RecordTypes{{
    {CaptionType, "closed captions", false},
    {ExtendedDataType, "extended data services", false},
    {DataServicesType, "other data", false},
    {OtherDataType, "other data", false},
    {AudioType, "audio", true},
    {VideoType, "video", true},
}};

struct TRecordSubtype {
    std::uint8_t Type;
    std::uint8_t Subtype;
    std::string_view Meaning;
    // The payload begins with an MPEG PES header, and nothing else may stand
    // there.
    bool PesHeader = false;
    // No PES header opens such a payload, so no PTS is taken from it, even
    // where its bytes happen to look like one: continued data, and the
    // picture and GOP headers that follow a sequence header's.
    bool NoPts = false;
};

// The subtypes with a meaning of their own, by type and then subtype.
inline constexpr std::array<TRecordSubtype, 13> RecordSubtypes{{
    {CaptionType, InlineSubtype, "two caption bytes inline, no payload"},
    {ExtendedDataType, InlineSubtype, "two data bytes inline, no payload"},
    {AudioType, ContinuedSubtype, "continued data", false, true},
    {AudioType, AudioPesSubtype, "an MPEG audio PES header", true},
    {AudioType, MpegDataSubtype, "MPEG audio data"},
    {AudioType, Ac3Subtype, "AC-3 audio behind its PES header", true},
    {VideoType, ContinuedSubtype, "continued data", false, true},
    {VideoType, VideoPesSubtype, "a video PES header alone (early recorders)", true},
    {VideoType, SequenceSubtype, "the start of an MPEG sequence header"},
    {VideoType, IPictureSubtype, "an I-picture header", false, true},
    {VideoType, PPictureSubtype, "a P-picture header"},
    {VideoType, BPictureSubtype, "a B-picture header"},
    {VideoType, GopSubtype, "a GOP header", false, true},
}};

static_assert(std::is_sorted(RecordTypes.begin(), RecordTypes.end(),
                             [](const TRecordType& a, const TRecordType& b) {
                                 return a.Type < b.Type;
                             }));

namespace detail {
// The tables by type byte, so that the hot paths look a type up with one load.
inline constexpr auto RecordTypeSlots = [] {
    std::array<std::int8_t, 256> slots{};
    slots.fill(-1);
    for (std::size_t i = 0; i < RecordTypes.size(); ++i)
        slots[RecordTypes[i].Type] = static_cast<std::int8_t>(i);
    return slots;
}();
inline constexpr auto AudioOrVideoTypes = [] {
    std::array<bool, 256> media{};
    for (const TRecordType& entry : RecordTypes)
        media[entry.Type] = entry.AudioOrVideo;
    return media;
}();
// Bit s: subtype s has the property.
template <typename TProperty> constexpr auto SubtypeMasks(TProperty property)
{
    std::array<std::uint16_t, 256> masks{};
    for (const TRecordSubtype& entry : RecordSubtypes)
        if (property(entry))
            masks[entry.Type] = static_cast<std::uint16_t>(masks[entry.Type] | 1u << entry.Subtype);
    return masks;
}
inline constexpr auto PesHeaderSubtypes =
    SubtypeMasks([](const TRecordSubtype& entry) { return entry.PesHeader; });
inline constexpr auto NoPtsSubtypes =
    SubtypeMasks([](const TRecordSubtype& entry) { return entry.NoPts; });
} // namespace detail

// The type's entry, or none for a type no recorder writes.
constexpr std::optional<TRecordType> FindRecordType(std::uint8_t type) noexcept
{
    const std::int8_t slot = detail::RecordTypeSlots[type];
    if (slot < 0)
        return std::nullopt;
    return RecordTypes[static_cast<std::size_t>(slot)];
}

// Whether a record's payload follows the table and moves the cursor.
constexpr bool IsAudioOrVideo(std::uint8_t type) noexcept
{
    return detail::AudioOrVideoTypes[type];
}

// Whether the record's payload is a PES header alone.
constexpr bool IsPesHeaderRecord(std::uint8_t type, std::uint8_t subtype) noexcept
{
    return (detail::PesHeaderSubtypes[type] >> (subtype & 0x0F)) & 1;
}

// Whether an audio or video record's payload may open with a PES header
// that gives it a PTS.
constexpr bool MayCarryPts(std::uint8_t type, std::uint8_t subtype) noexcept
{
    return IsAudioOrVideo(type) && !((detail::NoPtsSubtypes[type] >> (subtype & 0x0F)) & 1);
}

} // namespace ravelin
