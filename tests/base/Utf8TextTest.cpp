/*
 * Checks the two UTF-8 helpers against hand-chosen byte strings. Utf8CharacterLength gives the
 * byte length of the well-formed character at the start of a text, or 0 when there is none.
 * Utf8Prefix keeps a given number of characters, where each byte outside a well-formed character
 * counts as one character.
 */
#include "base/Utf8Text.h"

#include <gtest/gtest.h>

#include <string>

namespace ravelin {
namespace {

// The boundaries of well-formed UTF-8 (Unicode, table 3-7), and forms just
// outside them.
TEST(Utf8Text, CharacterLengthAcceptsOnlyWellFormedCharacters)
{
    struct TCase {
        std::string Text;
        std::size_t Length;
    };
    // Each group brackets a limit: the lowest and highest value of a length, then the first form
    // just past it. The second byte after E0, ED, F0 and F4 has a narrower range, which keeps out
    // overlong forms, surrogates and code points past U+10FFFF.
    for (const TCase& c : {
             // An empty text has no first character, so its length is 0, the same as for malformed
             // input.
             TCase{"", 0},
             TCase{"A", 1},
             TCase{std::string(1, '\0'), 1},
             TCase{"\x7F", 1},
             TCase{"\xC3\xBC"
                   "x",
                   2},             // u with diaeresis
             TCase{"\xC2\x80", 2}, // U+0080
             TCase{"\xDF\xBF", 2}, // U+07FF
             TCase{"\xC0\xAF", 0}, // overlong "/"
             TCase{"\xC1\xBF", 0}, // overlong
             TCase{"\xC3", 0},     // cut short
             TCase{"\xC3"
                   "A",
                   0},                     // no continuation
             TCase{"\x80", 0},             // stray continuation
             TCase{"\xE0\xA0\x80", 3},     // U+0800
             TCase{"\xE0\x9F\xBF", 0},     // overlong
             TCase{"\xE2\x82\xAC", 3},     // euro sign
             TCase{"\xED\x9F\xBF", 3},     // U+D7FF
             TCase{"\xED\xA0\x80", 0},     // surrogate U+D800
             TCase{"\xEF\xBF\xBF", 3},     // U+FFFF
             TCase{"\xE2\x82", 0},         // cut short
             TCase{"\xF0\x90\x80\x80", 4}, // U+10000
             TCase{"\xF0\x8F\xBF\xBF", 0}, // overlong
             TCase{"\xF4\x8F\xBF\xBF", 4}, // U+10FFFF
             TCase{"\xF4\x90\x80\x80", 0}, // past U+10FFFF
             TCase{"\xF5\x80\x80\x80", 0},
             TCase{"\xF0\x9F\x98"
                   "A",
                   0},
             TCase{"\xFF", 0},
         })
        EXPECT_EQ(Utf8CharacterLength(c.Text), c.Length) << testing::PrintToString(c.Text);
}

TEST(Utf8Text, PrefixCutsBetweenCharacters)
{
    struct TCase {
        std::string Text;
        std::size_t Characters;
        std::string Prefix;
    };
    // Example: "\xC3" "1234" cut to 2 gives C3 then '1', because the lone C3 has no continuation
    // and counts as one character. Likewise E2 82 'x' cut to 2 keeps only E2 and 82.
    for (const TCase& c : {
             // Ten characters in 11 bytes: the limit counts characters, so the two-byte ü is kept
             // whole here. In the next case it is the eleventh character and is dropped.
             TCase{"123456789\xC3\xBC", 10, "123456789\xC3\xBC"},
             TCase{"1234567890\xC3\xBC", 10, "1234567890"},
             TCase{"\xE2\x82\xAC"
                   "12",
                   2,
                   "\xE2\x82\xAC"
                   "1"},
             TCase{"ab", 10, "ab"},
             TCase{"ab", 0, ""},
             TCase{"", 3, ""},
             // A byte outside a well-formed character is one character.
             TCase{"1\xFF"
                   "23",
                   3,
                   "1\xFF"
                   "2"},
             TCase{"\xC3"
                   "1234",
                   2,
                   "\xC3"
                   "1"},
             TCase{"\xE2\x82"
                   "x",
                   2, "\xE2\x82"},
         })
        EXPECT_EQ(Utf8Prefix(c.Text, c.Characters), c.Prefix)
            << testing::PrintToString(c.Text) << ' ' << c.Characters;
}

} // namespace
} // namespace ravelin
