// Finding text or hex bytes in the listing, on the offscreen platform.

#include "FindDialog.h"
#include "Form1.h"

#include "DamagedRecording.h"

#include <QTextCursor>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

TEST_F(OverviewTest, FindTakesTextOrHexBytesAcrossTheGroups)
{
    Offset().setText("1");
    Press(Offset(), Qt::Key_F5);
    // Header bytes 3 and 4 (E0, then 00 of the next group) lie two spaces apart.
    EXPECT_TRUE(form_.FindInListing("e0 00", true, false));
    EXPECT_EQ(Listing().textCursor().selectedText(), "E0  00");
    EXPECT_EQ(CaretLine(), 1);
    EXPECT_TRUE(form_.FindInListing("(vid-P)", false, true));
    EXPECT_EQ(Listing().textCursor().selectedText(), "(vid-P)");
    EXPECT_FALSE(form_.FindInListing("(aud-P)", false, false));
    EXPECT_FALSE(form_.FindInListing("E", true, false)); // half a byte

    EXPECT_FALSE(FindPattern("", false));
    EXPECT_FALSE(FindPattern("0G", true));
    EXPECT_TRUE(FindPattern("0001e0", true)->match("00 00 01 E0").hasMatch());
}

} // namespace
} // namespace ravelin::test
