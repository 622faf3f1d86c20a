/*
 * Measures the well-formed UTF-8 character at the start of a text by checking its lead byte and
 * the allowed range of each following byte. Utf8Prefix walks the text with it, one character at a
 * time.
 */
#include "Utf8Text.h"

#include <cstdint>

namespace ravelin {

std::size_t Utf8CharacterLength(std::string_view text) noexcept
{
    if (text.empty())
        return 0;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return 1;
    // The range of the second byte narrows for E0, ED, F0 and F4, which
    // rules out overlong forms, surrogates and code points past U+10FFFF.
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // C0 and C1 could only start overlong forms. They, F5 to FF and lone continuation bytes 80 to
    // BF all fall to the else and give 0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t characters) noexcept
{
    std::size_t end = 0;
    for (; characters > 0 && end < text.size(); --characters) {
        const std::size_t length = Utf8CharacterLength(text.substr(end));
        // A malformed byte advances by one, so the walk always moves on and ends.
        end += length > 0 ? length : 1;
    }
    return text.substr(0, end);
}

} // namespace ravelin
