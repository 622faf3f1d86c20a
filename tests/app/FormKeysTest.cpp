// The keys the window adds around its designed controls, on the offscreen
// platform: stepping fields and chunks, F5, repeating a find, and the keys
// that open the find and Recording windows.

#include "FindDialog.h"
#include "Form1.h"
#include "RecordingWindow.h"

#include "DamagedRecording.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

TEST_F(OverviewTest, StepKeysMoveThroughTheChunksAndDisplay)
{
    Press(Offset(), Qt::Key_Up);
    EXPECT_EQ(Offset().text(), "1");
    Press(Offset(), Qt::Key_Down);
    Press(Offset(), Qt::Key_Down); // not below chunk 0
    EXPECT_EQ(Offset().text(), "0");
    Press(Count(), Qt::Key_Up);
    EXPECT_EQ(Count().text(), "2");
    EXPECT_TRUE(Listing().document()->isEmpty()); // stepping a field runs nothing

    Offset().setText("1");
    Press(Listing(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Offset().text(), "3");
    EXPECT_EQ(RecordLabel(), "Records: 2(dec)"); // chunks 3 and 4: 4 is shown last
    Press(Count(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Offset().text(), "1");

    Listing().clear();
    Press(Control<QCheckBox>("AudioCheck"), Qt::Key_F5);
    EXPECT_FALSE(Listing().document()->isEmpty());

    // Up in a field that holds no number keeps its meaning (none).
    Count().setText("many");
    Press(Count(), Qt::Key_Up);
    EXPECT_EQ(Count().text(), "many");
    EXPECT_TRUE(boxes_.Shown.empty());
}

TEST_F(OverviewTest, FindAndOverviewKeys)
{
    Offset().setText("1");
    Count().setText("4"); // (0x01) on the first line of chunks 1 and 4
    Press(Offset(), Qt::Key_F5);
    ASSERT_TRUE(form_.FindInListing("(0x01)", false, false));
    const int first = CaretLine();
    Press(Listing(), Qt::Key_F3);
    const int second = CaretLine();
    EXPECT_GT(second, first);
    Press(Offset(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(CaretLine(), first);

    Press(Listing(), Qt::Key_F, Qt::ControlModifier);
    const auto* find = form_.findChild<TFindDialog*>();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    Press(Control<QLineEdit>("SizeEdit"), Qt::Key_I, Qt::ControlModifier);
    const auto* overview = form_.findChild<TRecordingWindow*>();
    ASSERT_NE(overview, nullptr);
    EXPECT_TRUE(overview->isVisible());
    EXPECT_EQ(overview->FileName().toStdString(), stream_->Name());
}

} // namespace
} // namespace ravelin::test
