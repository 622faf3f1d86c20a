// Ctrl+G on the offscreen platform: what the go-to offers, a chunk or a
// byte offset taken, and the numbers its window reads.

#include "Form1.h"
#include "GoToDialog.h"

#include "DamagedRecording.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace ravelin::test {
namespace {

TEST_F(OverviewTest, GoToOffersTheEndsAndTakesAChunkOrAByteOffset)
{
    std::optional<std::int64_t> offeredFirst, offeredLast;
    TForm1::TGoTo answer{4, false};
    form_.SetGoToAsker([&](std::optional<std::int64_t> first, std::optional<std::int64_t> last) {
        offeredFirst = first;
        offeredLast = last;
        return std::optional(answer);
    });
    Press(Control<QLineEdit>("StreamFileEdit"), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(offeredFirst, 1);
    EXPECT_EQ(offeredLast, 5);
    EXPECT_EQ(Offset().text(), "4");
    EXPECT_EQ(Count().text(), "1");
    EXPECT_EQ(RecordLabel(), "Records: 2(dec)");

    answer = {3 * 131072 + 100, true};
    Press(Listing(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Offset().text(), "3");

    // The dialog's own number: decimal or hex, nothing else.
    EXPECT_EQ(ParseGoToNumber(" 786432 "), 786432);
    EXPECT_EQ(ParseGoToNumber("$C0000"), 786432);
    EXPECT_EQ(ParseGoToNumber("0x1_0"), std::nullopt);
    EXPECT_EQ(ParseGoToNumber("-1"), std::nullopt);
    EXPECT_EQ(ParseGoToNumber("0x100000000"), 4294967296);
}

} // namespace
} // namespace ravelin::test
