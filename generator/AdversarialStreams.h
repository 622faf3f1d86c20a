#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ravelin {

// Streams built to break a reader or a listing, each a few chunks.
enum class TAdversarialKind {
    EmptyTable,    // one chunk with N = 0 and non-zero bytes behind its count
    FullTable,     // one chunk with N = 8191: the table ends at byte 131060
    OversizeTable, // a master chunk (N read as 18165), then N = 8192 and N = 65535
    ShortSizes,    // audio and video records of every size 0 to 16
    RunawaySizes,  // 0xFFFFF sizes that carry the payload cursor past the chunk
    EveryType,     // every type byte 0x00-0xFF; every audio and video subtype
    CutInTable,    // a media chunk, then one cut inside its record table
    CutInPayload,  // a media chunk, then one cut inside its payloads: 200,000 bytes
};

// Each kind with its name on the command line, in the order the help lists
// them.
struct TAdversarialKindName {
    TAdversarialKind Kind;
    std::string_view Name;
};

inline constexpr std::array<TAdversarialKindName, 8> AdversarialKindTable{{
    {TAdversarialKind::EmptyTable, "empty-table"},
    {TAdversarialKind::FullTable, "full-table"},
    {TAdversarialKind::OversizeTable, "oversize-table"},
    {TAdversarialKind::ShortSizes, "short-sizes"},
    {TAdversarialKind::RunawaySizes, "runaway-sizes"},
    {TAdversarialKind::EveryType, "every-type"},
    {TAdversarialKind::CutInTable, "cut-in-table"},
    {TAdversarialKind::CutInPayload, "cut-in-payload"},
}};

inline constexpr auto AdversarialKinds = [] {
    std::array<TAdversarialKind, AdversarialKindTable.size()> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i)
        kinds[i] = AdversarialKindTable[i].Kind;
    return kinds;
}();

inline constexpr auto AdversarialKindNames = [] {
    std::array<std::string_view, AdversarialKindTable.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = AdversarialKindTable[i].Name;
    return names;
}();

// "empty-table", "full-table", ... as the command line spells them.
std::string_view AdversarialKindName(TAdversarialKind kind) noexcept;
std::optional<TAdversarialKind> ParseAdversarialKind(std::string_view name) noexcept;

std::vector<std::uint8_t> GenerateAdversarialStream(TAdversarialKind kind, std::uint64_t seed);

} // namespace ravelin
