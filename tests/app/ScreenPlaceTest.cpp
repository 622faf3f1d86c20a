// Where the window's frame goes on a screen: where designed, unless that
// leaves the screen.

#include "ScreenPlace.h"

#include <QRect>

#include <gtest/gtest.h>

#include <vector>

namespace ravelin::test {
namespace {

TEST(ScreenPlace, TheWindowStaysWhereDesignedUnlessThatLeavesTheScreen)
{
    const QRect designed(196, 123, 790, 434);
    struct TCase {
        QRect Available;
        QRect Kept;
    };
    const std::vector<TCase> cases{
        {{0, 0, 1280, 800}, designed},                  // fits: stays
        {{0, 0, 1024, 600}, designed},                  // just fits
        {{0, 0, 800, 600}, {10, 123, 790, 434}},        // moved left as far as needed
        {{0, 0, 640, 400}, {0, 0, 640, 400}},           // 1280 x 800 at scale 2: the screen's size
        {{0, 30, 1280, 500}, {196, 96, 790, 434}},      // under a panel, moved up
        {{1280, 0, 1920, 1080}, {1280, 123, 790, 434}}, // a second screen to the right
    };
    for (const TCase& c : cases)
        EXPECT_EQ(KeptOnScreen(designed, c.Available), c.Kept) << c.Available.width();
}

} // namespace
} // namespace ravelin::test
