#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ravelin::generator {

// The low `width` bytes of value, most significant first, from `at` on: the
// order of the master chunk's and the Series 3 records' fields.
inline void PutBigEndian(std::span<std::uint8_t> to, std::size_t at, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        to[at + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

} // namespace ravelin::generator
