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

inline constexpr std::array AdversarialKinds{
    TAdversarialKind::EmptyTable, TAdversarialKind::FullTable,    TAdversarialKind::OversizeTable,
    TAdversarialKind::ShortSizes, TAdversarialKind::RunawaySizes, TAdversarialKind::EveryType,
    TAdversarialKind::CutInTable, TAdversarialKind::CutInPayload,
};

// "empty-table", "full-table", ... as the command line spells them.
std::string_view AdversarialKindName(TAdversarialKind kind) noexcept;
std::optional<TAdversarialKind> ParseAdversarialKind(std::string_view name) noexcept;

std::vector<std::uint8_t> GenerateAdversarialStream(TAdversarialKind kind, std::uint64_t seed);

} // namespace ravelin
