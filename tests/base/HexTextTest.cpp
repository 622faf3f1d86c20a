/*
 * Checks the hex helpers: Hex2 and Hex5 give upper-case digits zero-padded to two and five places,
 * and HexBytes joins a byte run with single spaces.
 */
#include "base/HexText.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace ravelin {
namespace {

// Copies any container with begin and end into a string, so fixed-size digit results compare
// against literals.
std::string Str(auto digits)
{
    return {digits.begin(), digits.end()};
}

TEST(HexText, BytesAndSizesAreUppercaseWithLeadingZeros)
{
    EXPECT_EQ(Str(Hex2(0x00)), "00");
    EXPECT_EQ(Str(Hex2(0x0A)), "0A");
    EXPECT_EQ(Str(Hex2(0xFF)), "FF");
    EXPECT_EQ(Str(Hex5(0x0000C)), "0000C");
    EXPECT_EQ(Str(Hex5(0xFFFFF)), "FFFFF");
    EXPECT_EQ(Str(Hex5(0x12345)), "12345");
}

TEST(HexText, ByteRunsAreSpaceSeparated)
{
    const std::array<std::uint8_t, 4> bytes{0x25, 0x00, 0x1A, 0x3F};
    EXPECT_EQ(HexBytes(bytes), "25 00 1A 3F");
    // An empty run yields an empty string, with no stray separator.
    EXPECT_EQ(HexBytes({}), "");
}

} // namespace
} // namespace ravelin
