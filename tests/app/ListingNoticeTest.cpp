// The bar beside the listing, on the offscreen platform: the recorder's
// reading of 8-bit counts offered and taken (listing what the recorder
// wrote, as ravelin-dump --recorder-count does), a Series 3 chunk named, a
// chosen record a filter hides, and where a byte Ctrl+G goes to lies.

#include "ListingNotice.h"
#include "ChunkMapView.h"
#include "Form1.h"
#include "RecordingWindow.h"

#include "DamagedRecording.h"
#include "generator/StreamGenerator.h"
#include "tests/support/RunTool.h"

#include <QCheckBox>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravelin::test {
namespace {

std::vector<std::uint8_t> Generated(bool eightBit, bool series3)
{
    TStreamOptions options;
    options.Seed = 3;
    options.MediaChunks = 3;
    options.EightBitCounts = eightBit;
    options.Series3 = series3;
    return GenerateStream(options);
}

TEST_F(OverviewTest, EightBitCountsAreOfferedTheRecordersReading)
{
    // Byte 1 of each chunk names the record that starts its sequence header.
    const std::vector<std::uint8_t> bytes = Generated(true, false);
    ASSERT_NE(bytes[ChunkSize + 1], 0);
    stream_.emplace(bytes);
    form_.SetStreamFile(QString::fromStdString(stream_->Name()));
    Offset().setText("1");
    Press(Offset(), Qt::Key_F5);
    const unsigned written = bytes[ChunkSize];
    EXPECT_EQ(RecordLabel().toStdString(),
              "Records: " + std::to_string(written + 256 * bytes[ChunkSize + 1]) +
                  "(dec)"); // the designed reading
    EXPECT_TRUE(form_.Notice().Text().startsWith(
        QStringLiteral("Chunk 1 counts its records in byte 0 alone: the recorder wrote %1")
            .arg(written)))
        << form_.Notice().Text().toStdString();
    ASSERT_EQ(form_.Notice().Offer(), "Read the recorder's counts");

    form_.Notice().Take();
    EXPECT_EQ(RecordLabel().toStdString(), "Records: " + std::to_string(written) + "(dec)");
    const TResult dump =
        RunTool(RAVELIN_DUMP,
                TRun{{"--recorder-count", "--offset", "1", stream_->Name()}, TStdout::Pipe, {}});
    ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
    // The listing holds what ravelin-dump lists, each line ending in its break.
    std::string shown;
    for (QTextBlock block = Listing().document()->begin(); block.isValid(); block = block.next())
        if (block.next().isValid())
            shown += block.text().toStdString() + "\n";
    EXPECT_EQ(shown, dump.Out);
    EXPECT_EQ(form_.Notice().Offer(), "Read bytes 0-1");

    // Once the Recording window finds 8-bit counts, the main window offers
    // the reading even where the two readings agree, as at the master chunk.
    form_.Notice().Take();
    Offset().setText("0");
    Press(Offset(), Qt::Key_F5);
    EXPECT_EQ(form_.Notice().Offer(), "");
    WalkedOverview();
    EXPECT_EQ(form_.Notice().Offer(), "Read the recorder's counts");
}

TEST_F(OverviewTest, ASeries3ChunkIsNamedWhereverItShows)
{
    std::vector<std::uint8_t> bytes = Generated(false, true);
    // Chunk 2's fragments open with what reads as a count of 256; chunk 3's
    // with one past what a chunk holds.
    bytes[2 * ChunkSize] = 0x00;
    bytes[2 * ChunkSize + 1] = 0x01;
    bytes[3 * ChunkSize + 1] = 0xFF;
    stream_.emplace(bytes);
    form_.SetStreamFile(QString::fromStdString(stream_->Name()));
    Offset().setText("2");
    Press(Offset(), Qt::Key_F5);
    EXPECT_EQ(RecordLabel(), "Records: 256(dec)");
    EXPECT_EQ(form_.Notice().Text(),
              "Chunk 2 lies behind the Series 3 master chunk 0: its bytes are transport-stream "
              "fragments that happen to read as a table of 256 records. The lines listed are no "
              "records.");
    Offset().setText("3");
    Press(Offset(), Qt::Key_F5);
    EXPECT_TRUE(form_.EmptyViewHint().startsWith(
        "Chunk 3 lies behind the Series 3 master chunk 0: it holds transport-stream fragments"))
        << form_.EmptyViewHint().toStdString();
    EXPECT_FALSE(form_.EmptyViewHint().contains("overwritten"));
    EXPECT_EQ(WalkedOverview().MapView().Map().Bins[3].Mark(), TChunkClass::NotJudged);
}

TEST_F(OverviewTest, AChosenRecordAFilterHidesIsSaidAndShownOnAsking)
{
    Control<QCheckBox>("UnknownCheck").setChecked(false);
    TRecordingWindow& overview = WalkedOverview();
    TProblemFilter& view = overview.ProblemView();
    overview.ChooseProblem(view.index(0, 0, view.index(3, 0))); // chunk 4 record 1: type 0x07
    EXPECT_EQ(Listing().toPlainText(), " \n");
    EXPECT_EQ(form_.Notice().Text(), "Record 1 of chunk 4 (type 0x07) is hidden: Unknown is "
                                     "unchecked.");
    ASSERT_EQ(form_.Notice().Offer(), "Show it");
    form_.Notice().Take();
    EXPECT_TRUE(Control<QCheckBox>("UnknownCheck").isChecked());
    EXPECT_EQ(CaretLine(), 1);
    EXPECT_TRUE(Listing().document()->findBlockByNumber(1).text().startsWith("00 00 00 07"));

    Control<QLineEdit>("SizeEdit").setText("<0");
    overview.ChooseProblem(view.index(0, 0, view.index(3, 0)));
    EXPECT_EQ(form_.Notice().Text(), "Record 1 of chunk 4 (type 0x07) is hidden: Packet Size "
                                     "leaves out its size 0.");
}

// Ctrl+G with a byte offset: the line of the record whose header or payload
// holds the byte, or what else the byte is.
TEST_F(OverviewTest, GoingToAByteFindsItsRecordOrSaysWhereItLies)
{
    struct TCase {
        std::int64_t Offset;
        int CaretLine; // -1: no record's
        const char* Said;
    };
    const std::int64_t chunk1 = ChunkSize;
    // Chunk 1: a caption record, then a video record of 14 bytes whose
    // payload starts behind the table, at byte 36.
    const std::vector<TCase> cases{
        {chunk1 + 4 + 16 + 5, 1,
         "Byte 131097 of the file is byte 25 of chunk 1, in the header of record 1."},
        {chunk1 + 36 + 13, 1,
         "Byte 131121 of the file is byte 49 of chunk 1, in the payload of record 1."},
        {chunk1 + 2, 0,
         "Byte 131074 of the file is byte 2 of chunk 1, in its record count (bytes 0-3)."},
        {chunk1 + 50, 0,
         "Byte 131122 of the file is byte 50 of chunk 1, in its padding behind the last payload."},
        {6 * chunk1, -1,
         "Byte 786432 lies in no chunk of the file: past its end, or in an archive's headers."},
    };
    for (const TCase& c : cases) {
        form_.SetGoToAsker([&](auto, auto) {
            return std::optional(TForm1::TGoTo{c.Offset, true});
        });
        form_.GoToChunk();
        EXPECT_EQ(form_.Notice().Text().toStdString(), c.Said) << c.Offset;
        if (c.CaretLine >= 0) {
            EXPECT_EQ(Offset().text(), "1") << c.Offset;
            EXPECT_EQ(CaretLine(), c.CaretLine) << c.Offset;
        }
    }
}

} // namespace
} // namespace ravelin::test
