/*
 * Turns bytes into hexadecimal text, taking each byte's two uppercase digits from the Hex2 table.
 */
#include "HexText.h"

namespace ravelin {

std::string HexBytes(std::span<const std::uint8_t> bytes)
{
    std::string text;
    // Three characters per byte is one more than the text needs, so it never reallocates.
    text.reserve(bytes.size() * 3);
    for (std::uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        const auto digits = Hex2(byte);
        text.append(digits.data(), digits.size());
    }
    return text;
}

std::string HexLiteral(std::uint8_t byte)
{
    const auto digits = Hex2(byte);
    return {'0', 'x', digits[0], digits[1]};
}

} // namespace ravelin
