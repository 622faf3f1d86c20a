#include "RecordKind.h"

#include "base/HexText.h"

#include <algorithm>
#include <cstddef>

namespace ravelin {
namespace {

static_assert(
    [] {
        for (std::size_t i = 0; i < LabelledKinds.size(); ++i)
            if (LabelledKinds[i].Id != static_cast<TKindId>(i) ||
                LabelledKinds[i].Label.size() != 7)
                return false;
        return true;
    }(),
    "LabelledKinds is indexed by TKindId, and its labels are seven characters");

// The kind of every subtype of one type that labelled kinds are of, made
// from the table once: a line looks its kind up in two loads.
struct TTypeKinds {
    std::uint8_t Type = 0;
    std::array<TKindId, 256> BySubtype{};
};

constexpr std::size_t LabelledTypeCount = [] {
    std::size_t count = 0;
    for (std::size_t i = 0; i < LabelledKinds.size(); ++i)
        if (std::none_of(LabelledKinds.begin(), LabelledKinds.begin() + i,
                         [i](const TLabelledKind& k) { return k.Type == LabelledKinds[i].Type; }))
            ++count;
    return count;
}();

constexpr auto KindsByType = [] {
    std::array<TTypeKinds, LabelledTypeCount> types{};
    std::size_t known = 0;
    const auto of = [&](std::uint8_t type) -> TTypeKinds& {
        for (std::size_t i = 0; i < known; ++i)
            if (types[i].Type == type)
                return types[i];
        types[known].Type = type;
        types[known].BySubtype.fill(TKindId::Other);
        return types[known++];
    };
    // A type's kind for any subtype first, then the subtypes that have kinds
    // of their own over it.
    for (const TLabelledKind& kind : LabelledKinds)
        if (kind.AnySubtype)
            of(kind.Type).BySubtype.fill(kind.Id);
    for (const TLabelledKind& kind : LabelledKinds)
        if (!kind.AnySubtype)
            of(kind.Type).BySubtype[kind.Subtype] = kind.Id;
    return types;
}();

// The subtype each kind shows itself by is its own, not another kind's.
static_assert(
    std::all_of(LabelledKinds.begin(), LabelledKinds.end(), [](const TLabelledKind& kind) {
        return std::any_of(KindsByType.begin(), KindsByType.end(), [&](const TTypeKinds& kinds) {
            return kinds.Type == kind.Type && kinds.BySubtype[kind.Subtype] == kind.Id;
        });
    }));

// The row of KindsByType for each type; past its end for a type without one.
constexpr auto TypeRows = [] {
    std::array<std::uint8_t, 256> rows{};
    rows.fill(static_cast<std::uint8_t>(KindsByType.size()));
    for (std::size_t row = 0; row < KindsByType.size(); ++row)
        rows[KindsByType[row].Type] = static_cast<std::uint8_t>(row);
    return rows;
}();

// Every kind made once: a line looks its kind up rather than building it.
constexpr auto LabelledRecordKinds = [] {
    std::array<TRecordKind, LabelledKinds.size()> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        kinds[i].Id = LabelledKinds[i].Id;
        std::copy(LabelledKinds[i].Label.begin(), LabelledKinds[i].Label.end(),
                  kinds[i].Label.begin());
        kinds[i].Colour = LabelledKinds[i].Colour;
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
    const std::uint8_t row = TypeRows[type];
    if (row < KindsByType.size()) {
        const TKindId id = KindsByType[row].BySubtype[subtype];
        if (id != TKindId::Other)
            return LabelledRecordKinds[static_cast<std::size_t>(id)];
    }
    return OtherRecordKinds[type];
}

} // namespace ravelin
