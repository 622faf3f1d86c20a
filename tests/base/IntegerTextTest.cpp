#include "base/IntegerText.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <string>

namespace ravelin {
namespace {

struct TAccepted {
    const char* Text;
    std::int32_t Value;
};

// The accepted forms of a field text: spaces in front only, sign or prefix,
// leading zeros, the limits of the decimal range and hex as a 32-bit pattern.
constexpr TAccepted Accepted[] = {
    {"0", 0},
    {"7", 7},
    {"   7", 7},
    {"+12", 12},
    {"-12", -12},
    {"-0", 0},
    {"0000000000000016", 16}, // no octal, and leading zeros do not count
    {"2147483647", 2147483647},
    {"-2147483647", -2147483647},
    {"$10", 16},
    {"x10", 16},
    {"X1f", 31},
    {"0x10", 16},
    {"0XaBcD", 0xABCD},
    {"  $ff", 255},
    {"$FFFFFFFF", -1},
    {"$80000000", -2147483647 - 1},
    {"$7FFFFFFF", 2147483647},
    {"$000000001", 1}, // eight significant digits at most; zeros in front are free
    {"0x0", 0},
};

TEST(IntegerText, AcceptsEveryForm)
{
    for (const auto& [text, value] : Accepted) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StrToInt(text), value);
    }
}

// Everything else fails, and the message quotes the text as typed.
constexpr const char* Rejected[] = {
    "",           "   ", "abc",
    "12 ", // nothing may follow the digits
    "1 2",
    "\t5", // only spaces are skipped
    "+",          "-",   "$",   "0x",         "x",
    "-$10", // a sign cannot precede a prefix
    "+0x10",      "--1", "$-1", "2147483648", "-2147483648", "99999999999999999999",
    "$100000000", // nine significant hex digits
    "0x1G",       "1.5", "* ",
};

TEST(IntegerText, RejectsWithTheTextAsTyped)
{
    for (const char* text : Rejected) {
        SCOPED_TRACE(text);
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), "'" + std::string(text) + "' is not a valid integer value");
        }
        std::int32_t value = 0;
        EXPECT_FALSE(TryStrToInt(text, value));
    }
}

TEST(IntegerText, ErrorsShareTheMessageCarryingBase)
{
    try {
        StrToInt("12x");
        FAIL() << "accepted";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "'12x' is not a valid integer value");
    }
}

} // namespace
} // namespace ravelin
