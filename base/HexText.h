#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace ravelin {

// Bytes are always written as two uppercase hexadecimal digits, sizes as five,
// with leading zeros.
inline constexpr std::array<char, 16> HexDigits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};

constexpr std::array<char, 2> Hex2(std::uint8_t byte) noexcept
{
    return {HexDigits[byte >> 4], HexDigits[byte & 0x0F]};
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

} // namespace ravelin
