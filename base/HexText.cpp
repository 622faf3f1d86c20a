#include "HexText.h"

namespace ravelin {

std::string HexBytes(std::span<const std::uint8_t> bytes)
{
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        const auto digits = Hex2(byte);
        text.append(digits.data(), digits.size());
    }
    return text;
}

} // namespace ravelin
