#pragma once

#include <cstdint>
#include <string_view>

namespace ravelin {

// Converts a field text to a signed 32-bit integer.
//
// Accepted: leading spaces (spaces only), then either an optional "+" or "-"
// followed by decimal digits, or one of the prefixes "$", "x", "X", "0x", "0X"
// followed by hexadecimal digits in either case. Nothing may follow the
// digits. Leading zeros are ignored (there is no octal). Decimal values lie in
// -2147483647..2147483647; hexadecimal values have at most eight significant
// digits and are read as a 32-bit two's-complement pattern ("$FFFFFFFF" is -1).
//
// Throws EConvertError "'<text>' is not a valid integer value" otherwise.
std::int32_t StrToInt(std::string_view text);

// The same rules without the exception: false when the text is not an integer.
bool TryStrToInt(std::string_view text, std::int32_t& value) noexcept;

} // namespace ravelin
