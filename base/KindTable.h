#pragma once

#include <cstddef>

namespace ravelin {

// Whether a table of entries keyed by an enum holds entry i at place i, so
// that the entry of a kind is found by its value alone.
template <typename TTable> constexpr bool InKindOrder(const TTable& table) noexcept
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].Kind) != i)
            return false;
    return true;
}

} // namespace ravelin
