// What the listing shows beside a run's text, on the offscreen platform:
// why an empty view is empty, where a line's record lies, and the zoom.

#include "Form1.h"

#include "DamagedRecording.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QTextCursor>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ravelin::test {
namespace {

// Each case sets the fields and kind boxes, presses F5, and compares the hint explaining an empty
// listing; an empty hint means the chunk listed records, as chunk 1 with every kind checked does.
TEST_F(OverviewTest, AnEmptyViewSaysWhy)
{
    struct TCase {
        const char* Offset;
        const char* Count;
        bool Kinds; // all three kinds checked
        std::string Hint;
    };
    const std::vector<TCase> cases{
        {"0", "1", true,
         "Chunk 0 is a master chunk: it holds the recording's index, not a record table (its "
         "first bytes read as the count 18165). Offset 1 is the first media chunk of a "
         "recording."},
        {"1", "1", true, ""},
        {"60", "1", true,
         "Chunk 60 is past the end: the file holds 6 chunks (0 to 5). The labels still show "
         "chunk 1, from an earlier run."},
        {"1", "0", true,
         "Count is 0: no chunk was read. The labels still show chunk 1, from an "
         "earlier run."},
        {"3", "1", true,
         "Chunk 3: its record count 65535 is more than a chunk holds (8191), so its table is too "
         "large to list. The chunk was overwritten."},
        {"2", "1", true, "Chunk 2 holds no records."},
        {"1", "1", false,
         "Every record of chunk 1 (2) was filtered out by the kinds checked and the Packet "
         "Size."},
    };
    // The cases run in order on one form, so the "earlier run" in the labels is the chunk 1 case,
    // which the past-the-end and zero-count cases leave showing.
    for (const TCase& c : cases) {
        Offset().setText(c.Offset);
        Count().setText(c.Count);
        // Every case sets all three boxes, so one case's choice of kinds never carries into the
        // next.
        for (const char* box : {"AudioCheck", "VideoCheck", "UnknownCheck"})
            Control<QCheckBox>(box).setChecked(c.Kinds);
        Press(Offset(), Qt::Key_F5);
        EXPECT_EQ(form_.EmptyViewHint().toStdString(), c.Hint) << c.Offset << " " << c.Count;
        // The hint is no part of the listing.
        EXPECT_FALSE(Listing().toPlainText().contains("Chunk"));
    }
}

TEST_F(OverviewTest, ALineTellsWhereItsRecordLies)
{
    Offset().setText("1");
    Press(Offset(), Qt::Key_F5);
    // Chunk 1 starts at 131072: record 0's header follows the 4-byte count at +4, record 1's
    // header lies 16 bytes later at +20, and its payload at +36.
    const std::int64_t chunk = 131072;
    EXPECT_EQ(form_.LineDetails(0).toStdString(), "chunk 1, record 0\nheader at file offset " +
                                                      std::to_string(chunk + 4) +
                                                      "\ntimestamp_ns 0");
    EXPECT_EQ(form_.LineDetails(1).toStdString(),
              "chunk 1, record 1\nheader at file offset " + std::to_string(chunk + 20) +
                  "\npayload at file offset " + std::to_string(chunk + 36) +
                  "\ntimestamp_ns 0\npts 90000 (1.000 s)");
    EXPECT_EQ(form_.LineDetails(2), ""); // the separator line

    // Once the user edits the listing, its lines are no longer the run's.
    QTextCursor start(Listing().document());
    // Inserting a line shifts every block down one, and the form then gives no details for any
    // line rather than a wrong record.
    start.insertText("x\n");
    EXPECT_EQ(form_.LineDetails(1), "");
}

TEST_F(OverviewTest, ZoomKeepsTheListingsFixedPitch)
{
    const int designed = Listing().font().pixelSize();
    // Ctrl+Plus grows the listing by one pixel whether the listing or a field has the key.
    Press(Listing(), Qt::Key_Plus, Qt::ControlModifier);
    Press(Offset(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(Listing().font().pixelSize(), designed + 2);
    // A Ctrl wheel step of -120, one notch toward the user, shrinks the font by one pixel, taking
    // designed + 2 down to designed + 1.
    QWheelEvent wheel(QPointF(5, 5), Listing().viewport()->mapToGlobal(QPointF(5, 5)), {},
                      QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Listing().viewport(), &wheel);
    EXPECT_EQ(Listing().font().pixelSize(), designed + 1);
    EXPECT_TRUE(QFontInfo(Listing().font()).fixedPitch());
    Press(Listing(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(Listing().font().pixelSize(), designed);
}

} // namespace
} // namespace ravelin::test
