// Finding text or hex bytes in the listing, on the offscreen platform.

#include "FindDialog.h"
#include "Form1.h"

#include "DamagedRecording.h"

#include <QTextCursor>

#include "GoToDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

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

// While the find window is open, every match in sight is marked (the one
// found more strongly) beside the listing's colours, which stay as they
// were; text that is no hex bytes is refused with a word.
TEST_F(OverviewTest, FindMarksEveryMatchInSightWhileItsWindowIsOpen)
{
    Offset().setText("1");
    Count().setText("2");
    Press(Offset(), Qt::Key_F5);
    Press(Listing(), Qt::Key_F, Qt::ControlModifier);
    auto& dialog = Control<TFindDialog>("FindDialog");
    auto* text = dialog.findChild<QLineEdit*>();
    auto* hex = dialog.findChild<QCheckBox*>();
    QPushButton* next = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text().startsWith("Find next"))
            next = button;
    ASSERT_TRUE(text && hex && next);

    text->setText("00 00");
    next->click();
    const QList<QTextEdit::ExtraSelection> marks = Listing().extraSelections();
    ASSERT_GT(marks.size(), 2);
    int strong = 0;
    for (const QTextEdit::ExtraSelection& mark : marks) {
        EXPECT_EQ(mark.cursor.selectedText(), "00 00");
        strong += mark.cursor.selectionStart() == Listing().textCursor().selectionStart();
    }
    EXPECT_EQ(strong, 1);

    hex->setChecked(true);
    text->setText("aud-P");
    next->click();
    EXPECT_TRUE(dialog.Said().startsWith("Not hex bytes")) << dialog.Said().toStdString();
    dialog.reject();
    EXPECT_TRUE(Listing().extraSelections().isEmpty());
}

// Ctrl+G's dialog says why it does not take a text.
TEST(GoToDialog, SaysWhyItRefusesAText)
{
    struct TCase {
        const char* Text;
        bool ByteOffset;
        const char* Said;
    };
    for (const TCase& c :
         {TCase{"abc", false, "'abc' is not a number: decimal, or hex after $, x or 0x."},
          {"", false, "Type a number: decimal, or hex after $, x or 0x."},
          {"-3", true, "'-3' is below 0: chunks and bytes count from 0."},
          {"9", false, "Chunk 9 is past the end: the last chunk is 5."},
          {"9", true, ""},
          {"$5", false, ""}})
        EXPECT_EQ(GoToRefusal(QString::fromLatin1(c.Text), c.ByteOffset, 5).toStdString(), c.Said)
            << c.Text;
}

} // namespace
} // namespace ravelin::test
