/*
 * Checks ErrorDisplayText's period rule over a table of messages, comparing each display text with
 * the expected one and printing the message itself when a case fails.
 */
#include "base/ErrorText.h"

#include <gtest/gtest.h>

#include <string>

namespace ravelin {
namespace {

TEST(ErrorText, PeriodFollowsOnlyCharactersAboveThePeriod)
{
    struct TCase {
        std::string Message;
        std::string Text;
    };
    // A period is added after '?', '/', '7', DEL and the last byte of é (0xA9), but not after '.',
    // '!', '-', space, tab or an empty message.
    for (const TCase& c :
         {TCase{"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
          TCase{"", ""}, TCase{"done.", "done."}, TCase{"why?", "why?."}, TCase{"stop!", "stop!"},
          TCase{"dash-", "dash-"}, TCase{"space ", "space "}, TCase{"tab\t", "tab\t"},
          TCase{"slash/", "slash/."}, TCase{"7", "7."}, TCase{"del\x7F", "del\x7F."},
          TCase{"caf\xC3\xA9", "caf\xC3\xA9."}})
        EXPECT_EQ(ErrorDisplayText(c.Message), c.Text) << c.Message;
}

} // namespace
} // namespace ravelin
