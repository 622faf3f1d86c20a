#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace ravelin {

// Bytes are always written as two uppercase hexadecimal digits, sizes as five,
// with leading zeros.
inline constexpr std::array<char, 16> HexDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

// The two digits of every byte, so that a listing turns a byte into text
// with one load.
inline constexpr auto HexPairs = [] {
    std::array<std::array<char, 2>, 256> pairs{};
    for (std::size_t byte = 0; byte < pairs.size(); ++byte)
        pairs[byte] = {HexDigits[byte >> 4], HexDigits[byte & 0x0F]};
    return pairs;
}();

constexpr std::array<char, 2> Hex2(std::uint8_t byte) noexcept
{
    return HexPairs[byte];
}

// The low 20 bits of value as five digits.
constexpr std::array<char, 5> Hex5(std::uint32_t value) noexcept
{
    return {HexDigits[(value >> 16) & 0x0F], HexDigits[(value >> 12) & 0x0F],
            HexDigits[(value >> 8) & 0x0F], HexDigits[(value >> 4) & 0x0F],
            HexDigits[value & 0x0F]};
}

// "25 00 1A 3F": each byte as two digits, separated by single spaces.
std::string HexBytes(std::span<const std::uint8_t> bytes);

// "0xC0": one byte as messages write it.
std::string HexLiteral(std::uint8_t byte);

} // namespace ravelin
