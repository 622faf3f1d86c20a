/*
 * Reads field texts as 32-bit integers. TryStrToInt skips leading spaces and chooses hexadecimal
 * by its prefix, or else decimal with an optional sign. StrToInt turns a false result into
 * EConvertError.
 */
#include "IntegerText.h"

#include "Exceptions.h"

#include <string>

namespace ravelin {
namespace {

int HexDigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseHex(std::string_view digits, std::int32_t& value) noexcept
{
    if (digits.empty())
        return false;
    std::uint32_t pattern = 0;
    int significant = 0;
    for (char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return false;
        // Leading zeros are not counted, so "$000000001" is accepted. Capping the significant
        // digits at eight keeps the shift from losing set bits.
        if (significant > 0 || digit != 0)
            ++significant;
        if (significant > 8)
            return false;
        pattern = (pattern << 4) | static_cast<std::uint32_t>(digit);
    }
    // The bit pattern is cast to signed: "$FFFFFFFF" gives -1, and "$80000000" gives -2147483648.
    value = static_cast<std::int32_t>(pattern);
    return true;
}

bool ParseDecimal(std::string_view digits, bool negative, std::int32_t& value) noexcept
{
    constexpr std::int64_t Limit = 2147483647; // "-2147483648" is refused as well
    if (digits.empty())
        return false;
    std::int64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        // Checking after each digit keeps the magnitude below 21474836480, so the int64 never
        // overflows; "2147483648" fails at its last digit.
        if (magnitude > Limit)
            return false;
    }
    value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

} // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value) noexcept
{
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty())
        return false;

    // A prefix with no digits after it ("$") leaves ParseHex an empty text, which fails. A sign
    // before a prefix ("-$10") reaches ParseDecimal, which refuses the '$'.
    if (rest.front() == '$' || rest.front() == 'x' || rest.front() == 'X')
        return ParseHex(rest.substr(1), value);
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        return ParseHex(rest.substr(2), value);

    bool negative = false;
    if (rest.front() == '+' || rest.front() == '-') {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    return ParseDecimal(rest, negative, value);
}

std::int32_t StrToInt(std::string_view text)
{
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

} // namespace ravelin
