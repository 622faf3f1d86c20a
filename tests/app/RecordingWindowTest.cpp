// The Recording window as the main window opens it, on the offscreen
// platform: the summary, the problems and the map of a damaged recording,
// what choosing a problem or clicking the map displays, and its walk.

#include "RecordingWindow.h"
#include "ChunkMapView.h"
#include "Form1.h"

#include "DamagedRecording.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace ravelin::test {
namespace {

TEST_F(OverviewTest, TheOverviewShowsTheSummaryTheProblemsAndTheMap)
{
    const TRecordingWindow& overview = WalkedOverview();
    // The builder's chunks count their records in byte 0 alone.
    EXPECT_TRUE(
        overview.SummaryText().startsWith("chunks    6 (1 master, 1 cut, 3 with 8-bit counts)\n"))
        << overview.SummaryText().toStdString();
    EXPECT_TRUE(overview.SummaryText().contains(
        "problems  4: file-cut 1, table-too-large 1, zero-chunk 1, unknown-type 1\n"))
        << overview.SummaryText().toStdString();

    struct TRow {
        qint64 Chunk;
        QString Record; // empty for a chunk's own problem
        QString Name;
    };
    const QList<TRow> expected{{2, "", "zero-chunk"},
                               {3, "", "table-too-large"},
                               {4, "1", "unknown-type"},
                               {5, "", "file-cut"}};
    const TProblemTableModel& problems = overview.Problems();
    ASSERT_EQ(problems.rowCount(), static_cast<int>(expected.size()));
    for (int row = 0; row < problems.rowCount(); ++row) {
        const auto cell = [&](int column) { return problems.index(row, column).data().toString(); };
        EXPECT_EQ(cell(0).toLongLong(), expected[row].Chunk) << row;
        EXPECT_EQ(cell(1).toLongLong(), expected[row].Chunk * 131072) << row;
        EXPECT_EQ(cell(2), expected[row].Record) << row;
        EXPECT_EQ(cell(3), expected[row].Name) << row;
    }

    const std::vector<TChunkClass> marks{TChunkClass::Master,  TChunkClass::Media,
                                         TChunkClass::Zero,    TChunkClass::Damaged,
                                         TChunkClass::Damaged, TChunkClass::Cut};
    const TChunkMap& map = overview.MapView().Map();
    ASSERT_EQ(map.Bins.size(), marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(map.Bins[i].Mark(), marks[i]) << i;
    EXPECT_EQ(overview.StatusText(), "4 problems. Choose one to display its chunk.");
}

TEST_F(OverviewTest, ChoosingAProblemDisplaysItsChunkWithTheRecordUnderTheCaret)
{
    TRecordingWindow& overview = WalkedOverview();
    overview.ChooseProblem(2); // chunk 4 record 1: unknown-type
    EXPECT_EQ(Offset().text(), "4");
    EXPECT_EQ(Count().text(), "1");
    EXPECT_EQ(RecordLabel(), "Records: 2(dec)");
    EXPECT_EQ(CaretLine(), 1);
    EXPECT_TRUE(Listing().document()->findBlockByNumber(1).text().startsWith("00 00 00 07"));

    // A chunk's own problem: its chunk, the view saying why it lists nothing.
    overview.ChooseProblem(1);
    EXPECT_EQ(Offset().text(), "3");
    EXPECT_EQ(RecordLabel(), "Records: 65535(dec)");
    EXPECT_TRUE(form_.EmptyViewHint().contains("too large to list"))
        << form_.EmptyViewHint().toStdString();
    EXPECT_TRUE(boxes_.Shown.empty());
}

TEST_F(OverviewTest, AClickOnTheMapDisplaysTheChunkUnderIt)
{
    TRecordingWindow& overview = WalkedOverview();
    TChunkMapView& map = overview.MapView();
    map.resize(606, 64); // 600 pixels of bar, 100 a chunk
    const QPointF at(4 + 2 * 100 + 50, 10);
    EXPECT_TRUE(
        map.DescribeAt(static_cast<int>(at.x())).startsWith("Chunk 2 (file offset 262144): zero"))
        << map.DescribeAt(static_cast<int>(at.x())).toStdString();
    QMouseEvent click(QEvent::MouseButtonPress, at, map.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &click);
    EXPECT_EQ(Offset().text(), "2");
    EXPECT_EQ(Count().text(), "1");
    EXPECT_EQ(RecordLabel(), "Records: 0(dec)");

    // Where a mark stands for a bin of chunks, the click displays the bin
    // that gave it the mark: the worst under the pointer.
    TChunkMap binned;
    binned.ChunksPerBin = 16;
    for (std::int64_t bin = 0; bin < 1200; ++bin) {
        TChunkBin& shown = binned.Bins.emplace_back();
        shown.FirstChunk = bin * 16;
        shown.Chunks = 16;
        shown
            .Classes[static_cast<std::size_t>(bin == 201 ? TChunkClass::Cut : TChunkClass::Media)] =
            16;
    }
    map.SetMap(binned); // two bins a pixel
    const QPointF atBin(4 + 100, 10);
    QMouseEvent clickBin(QEvent::MouseButtonPress, atBin, map.mapToGlobal(atBin), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &clickBin);
    EXPECT_EQ(Offset().text(), "3216");
    EXPECT_EQ(Count().text(), "16");
}

// The walk waits for a FIFO's writer on its own thread; Cancel ends the
// wait, and the window says how far it came. A file that does not open says
// why.
TEST_F(OverviewTest, TheWalkIsCancelledOrSaysWhyItCouldNot)
{
    const std::filesystem::path fifo = stream_->Path().parent_path() / "fifo.ty";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TRecordingWindow overview;
    overview.Walk(QString::fromStdString(fifo.string()));
    EXPECT_TRUE(overview.Walking());
    overview.Cancel();
    overview.WaitForWalk();
    EXPECT_TRUE(overview.StatusText().endsWith("Cancelled after 0 chunks: F5 reads it again."))
        << overview.StatusText().toStdString();

    const std::string missing = (stream_->Path().parent_path() / "missing.ty").string();
    overview.Walk(QString::fromStdString(missing));
    overview.WaitForWalk();
    EXPECT_EQ(overview.StatusText().toStdString(),
              "Failed to open input file " + missing + ": No such file or directory");
}

} // namespace
} // namespace ravelin::test
