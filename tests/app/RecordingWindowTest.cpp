// The Recording window as the main window opens it, on the offscreen
// platform: the verdict, the problems grouped by kind, the summary and the
// map of a damaged recording, what choosing a problem or clicking the map
// displays (from the recording's own file), and its walk, which shows what
// it found while it goes on and is never waited for.

#include "RecordingWindow.h"
#include "ChunkMapView.h"
#include "Form1.h"

#include "DamagedRecording.h"
#include "tests/support/StallingWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin::test {
namespace {

// The rows under the view's root, each with its children, as "name count"
// and "chunk record" texts.
std::vector<std::string> Rows(const QAbstractItemModel& model, const QModelIndex& parent = {})
{
    std::vector<std::string> rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const auto cell = [&](int column) {
            return model.index(row, column, parent).data().toString().toStdString();
        };
        if (!parent.isValid())
            rows.push_back(cell(TProblemTreeModel::NameColumn) + " " +
                           cell(TProblemTreeModel::CountColumn));
        else
            rows.push_back("  " + cell(TProblemTreeModel::ChunkColumn) + " " +
                           cell(TProblemTreeModel::RecordColumn));
        const auto children = Rows(model, model.index(row, 0, parent));
        rows.insert(rows.end(), children.begin(), children.end());
    }
    return rows;
}

TEST_F(OverviewTest, TheVerdictComesFirstThenTheProblemsByKindTheSummaryAndTheMap)
{
    const TRecordingWindow& overview = WalkedOverview();
    EXPECT_EQ(overview.HeadlineText(), "Damaged: 4 problems of 4 kinds in 6 chunks");
    EXPECT_TRUE(overview.windowTitle().endsWith(QString::fromStdString(stream_->Name())));
    // The problems by kind lead the summary, before its type rows.
    EXPECT_TRUE(overview.SummaryText().startsWith("problems  4\n"
                                                  "          file-cut                       1\n"
                                                  "          table-too-large                1\n"
                                                  "          zero-chunk                     1\n"
                                                  "          unknown-type                   1\n\n"
                                                  "chunks    6 (1 master, 1 cut, 3 with 8-bit "
                                                  "counts)\n"))
        << overview.SummaryText().toStdString();

    // A kind a row in the problem table's order, its occurrences beneath.
    EXPECT_EQ(Rows(overview.ProblemView()),
              (std::vector<std::string>{"file-cut 1", "  5 ", "table-too-large 1", "  3 ",
                                        "zero-chunk 1", "  2 ", "unknown-type 1", "  4 1"}));

    const std::vector<TChunkClass> marks{TChunkClass::Master,  TChunkClass::Media,
                                         TChunkClass::Zero,    TChunkClass::Damaged,
                                         TChunkClass::Damaged, TChunkClass::Cut};
    const TChunkMap& map = overview.MapView().Map();
    ASSERT_EQ(map.Bins.size(), marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i)
        EXPECT_EQ(map.Bins[i].Mark(), marks[i]) << i;
}

// Many problems of a few kinds: sorted by count or by chunk, shown for one
// kind alone, a kind's row standing for its first occurrence.
TEST_F(OverviewTest, ProblemsGroupSortAndFilterByKind)
{
    const std::vector<std::uint8_t> zero(ChunkSize, 0);
    const std::vector<std::uint8_t> unknown =
        TChunkBuilder().Record(0, 0, 0x07).Record(0, 0, 0x09).Record(0, 0, 0x01).Bytes();
    // Chunks 0-4 as before, then two zero chunks and three of unknown types.
    std::vector<std::uint8_t> bytes = DamagedRecording();
    bytes.resize(5 * ChunkSize);
    for (const auto* chunk : {&zero, &zero, &unknown, &unknown, &unknown})
        bytes.insert(bytes.end(), chunk->begin(), chunk->end());
    stream_.emplace(bytes);
    form_.SetStreamFile(QString::fromStdString(stream_->Name()));
    TRecordingWindow& overview = WalkedOverview();
    TProblemFilter& view = overview.ProblemView();

    view.sort(TProblemTreeModel::CountColumn, Qt::DescendingOrder);
    // Occurrences, which have no count of their own, keep their order.
    EXPECT_EQ(Rows(view),
              (std::vector<std::string>{"unknown-type 7", "  4 1", "  7 0", "  7 1", "  8 0",
                                        "  8 1", "  9 0", "  9 1", "zero-chunk 3", "  2 ", "  5 ",
                                        "  6 ", "table-too-large 1", "  3 "}));
    view.sort(TProblemTreeModel::RecordColumn, Qt::DescendingOrder);
    EXPECT_EQ(
        Rows(view, view.index(0, 0)),
        (std::vector<std::string>{"  4 1", "  7 1", "  8 1", "  9 1", "  7 0", "  8 0", "  9 0"}));
    // Rows alike in the column sorted by keep the order they had.
    view.sort(TProblemTreeModel::ChunkColumn, Qt::AscendingOrder);
    EXPECT_EQ(Rows(view),
              (std::vector<std::string>{"zero-chunk 3", "  2 ", "  5 ", "  6 ", "table-too-large 1",
                                        "  3 ", "unknown-type 7", "  4 1", "  7 1", "  7 0",
                                        "  8 1", "  8 0", "  9 1", "  9 0"}));

    overview.ShowKind(TProblemKind::ZeroChunk);
    EXPECT_EQ(Rows(view), (std::vector<std::string>{"zero-chunk 3", "  2 ", "  5 ", "  6 "}));
    overview.ChooseProblem(view.index(0, 0)); // the kind: its first occurrence
    EXPECT_EQ(Offset().text(), "2");
    EXPECT_EQ(RecordLabel(), "Records: 0(dec)");
    overview.ShowKind(std::nullopt);
    EXPECT_EQ(view.rowCount(), 3);
}

TEST_F(OverviewTest, ChoosingAProblemDisplaysItsChunkWithTheRecordUnderTheCaret)
{
    TRecordingWindow& overview = WalkedOverview();
    TProblemFilter& view = overview.ProblemView();
    const QModelIndex unknownType = view.index(3, 0); // chunk 4 record 1
    overview.ChooseProblem(view.index(0, 0, unknownType));
    EXPECT_EQ(Offset().text(), "4");
    EXPECT_EQ(Count().text(), "1");
    EXPECT_EQ(RecordLabel(), "Records: 2(dec)");
    EXPECT_EQ(CaretLine(), 1);
    EXPECT_TRUE(Listing().document()->findBlockByNumber(1).text().startsWith("00 00 00 07"));

    // A chunk's own problem: its chunk, the view saying why it lists nothing.
    overview.ChooseProblem(view.index(1, 0)); // table-too-large
    EXPECT_EQ(Offset().text(), "3");
    EXPECT_EQ(RecordLabel(), "Records: 65535(dec)");
    EXPECT_TRUE(form_.EmptyViewHint().contains("too large to list"))
        << form_.EmptyViewHint().toStdString();
    EXPECT_TRUE(boxes_.Shown.empty());
}

// The Recording window speaks of its own file: once the file field names
// another, choosing a problem sets the field back, says so, and displays
// the recording's chunk.
TEST_F(OverviewTest, AProblemChosenAfterTheFileFieldChangedDisplaysTheRecordingsFile)
{
    TRecordingWindow& overview = WalkedOverview();
    const TTempFile other(TChunkBuilder().Record(16, 3, 0xC0).Bytes(), "other.ty");
    form_.SetStreamFile(QString::fromStdString(other.Name()));
    TProblemFilter& view = overview.ProblemView();
    overview.ChooseProblem(view.index(0, 0, view.index(3, 0))); // chunk 4 record 1
    EXPECT_EQ(Control<QLineEdit>("StreamFileEdit").text().toStdString(), stream_->Name());
    EXPECT_EQ(RecordLabel(), "Records: 2(dec)");
    EXPECT_TRUE(overview.StatusText().endsWith(
        QStringLiteral("Stream filename set back to %1.").arg(stream_->Name().c_str())))
        << overview.StatusText().toStdString();

    // The map's marks too.
    form_.SetStreamFile(QString::fromStdString(other.Name()));
    TChunkMapView& map = overview.MapView();
    map.resize(606, 64);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(4 + 250, 10), QPointF(), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&map, &click);
    EXPECT_EQ(Control<QLineEdit>("StreamFileEdit").text().toStdString(), stream_->Name());
    EXPECT_EQ(Offset().text(), "2");
}

TEST_F(OverviewTest, AClickOnTheMapDisplaysTheChunksItsTooltipNames)
{
    TRecordingWindow& overview = WalkedOverview();
    TChunkMapView& map = overview.MapView();
    map.resize(606, 64); // 600 pixels of bar, 100 a chunk
    const auto clickAt = [&](double x) {
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(x, 10), QPointF(), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&map, &click);
    };
    EXPECT_TRUE(map.DescribeAt(4 + 250).startsWith("Chunk 2 (file offset 262144): zero"))
        << map.DescribeAt(4 + 250).toStdString();
    clickAt(4 + 250);
    EXPECT_EQ(Offset().text(), "2");
    EXPECT_EQ(Count().text(), "1");
    EXPECT_EQ(RecordLabel(), "Records: 0(dec)");

    // Where a mark stands for several bins of chunks, a click chooses all
    // the chunks the tooltip names, however the worst lies among them; the
    // stream's last bin holds fewer. (A map of its own, which no layout
    // resizes.)
    TChunkMap binned;
    binned.ChunksPerBin = 8;
    for (std::int64_t bin = 0; bin < 1200; ++bin) {
        TChunkBin& shown = binned.Bins.emplace_back();
        shown.FirstChunk = bin * 8;
        shown.Chunks = bin == 1199 ? 3 : 8;
        shown
            .Classes[static_cast<std::size_t>(bin == 201 ? TChunkClass::Cut : TChunkClass::Media)] =
            shown.Chunks;
    }
    TChunkMapView alone;
    alone.resize(608, 64);
    alone.SetMap(binned); // two bins a pixel
    struct TCase {
        int X;
        const char* Tooltip;
        std::int64_t First;
        std::int64_t Count;
    };
    for (const TCase& c : {TCase{4 + 100, "Chunks 1600-1615 ", 1600, 16},
                           TCase{4 + 599, "Chunks 9584-9594 ", 9584, 11}}) {
        EXPECT_TRUE(alone.DescribeAt(c.X).startsWith(QLatin1String(c.Tooltip)))
            << alone.DescribeAt(c.X).toStdString();
        const auto chosen = alone.ChunksAt(c.X);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->First, c.First);
        EXPECT_EQ(chosen->Count, c.Count);
    }
}

// The walk shows what it found as it goes: a FIFO whose writer sends the
// damaged chunks and then holds the FIFO open lets their problems be chosen
// while the walk waits for more, and says it waits.
TEST_F(OverviewTest, TheFirstProblemsCanBeChosenBeforeTheWalkEnds)
{
    const std::filesystem::path fifo = stream_->Path().parent_path() / "live.ty";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::uint8_t> bytes = DamagedRecording();
    bytes.resize(5 * ChunkSize); // whole chunks: the walk waits for a sixth
    TStallingWriter writer(fifo.string(), bytes);
    TRecordingWindow overview;
    std::optional<std::pair<qint64, std::optional<std::size_t>>> chosen;
    QObject::connect(&overview, &TRecordingWindow::ProblemChosen,
                     [&](const QString&, qint64 chunk, std::optional<std::size_t> record) {
                         chosen.emplace(chunk, record);
                     });
    overview.Walk(QString::fromStdString(fifo.string()));
    // Until the table holds the three problems, or 30 s have passed.
    QElapsedTimer waited;
    waited.start();
    while (overview.Problems().ProblemsHeld() < 3 && waited.elapsed() < 30'000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        overview.Poll();
    }
    EXPECT_TRUE(overview.Walking());
    EXPECT_EQ(overview.HeadlineText(), "Reading: 3 problems of 3 kinds so far in 5 chunks");
    EXPECT_EQ(overview.MapView().Map().Bins.size(), 5U);
    TProblemFilter& view = overview.ProblemView();
    overview.ChooseProblem(view.index(2, 0)); // unknown-type, the third kind
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->first, 4);
    EXPECT_EQ(chosen->second, std::optional<std::size_t>(1));
    writer.Release();
    overview.WaitForWalk();
    EXPECT_EQ(overview.HeadlineText(), "Damaged: 3 problems of 3 kinds in 5 chunks");
}

// The record tables answer first, the map washed out until every byte is
// read; then the payloads' own problems join and the whole file's verdict
// takes the tables' place. Cancelled meanwhile, the tables' verdict stands.
TEST_F(OverviewTest, TheTablesAnswerFirstThenEveryByteIsRead)
{
    // DamagedRecording() with a chunk before the cut one whose PES header
    // record holds no start code, which only the payloads show.
    std::vector<std::uint8_t> bytes = DamagedRecording();
    const std::vector<std::uint8_t> cut(bytes.begin() + 5 * ChunkBytes, bytes.end());
    bytes.resize(5 * ChunkSize);
    const std::vector<std::uint8_t> noStartCode(14, 0x11);
    const std::vector<std::uint8_t> pesless =
        TChunkBuilder().Record(0, 0, 0x01).Record(14, 6, 0xE0).Payload(noStartCode).Bytes();
    bytes.insert(bytes.end(), pesless.begin(), pesless.end());
    bytes.insert(bytes.end(), cut.begin(), cut.end());
    stream_.emplace(bytes);
    const std::vector<std::string> tableRows{"file-cut 1",   "  6 ", "table-too-large 1", "  3 ",
                                             "zero-chunk 1", "  2 ", "unknown-type 1",    "  4 1"};

    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "read to the end");
        // Holds the walk of every byte before it begins; shared, so that a
        // walk left waiting by a failed assertion outlives nothing it uses.
        struct TGate {
            std::mutex Lock;
            std::condition_variable Changed;
            bool Released = false;
        };
        const auto gate = std::make_shared<TGate>();
        TRecordingWindow overview;
        overview.SetBeforeEveryByte([gate] {
            std::unique_lock lock(gate->Lock);
            gate->Changed.wait_for(lock, std::chrono::seconds(30), [&] { return gate->Released; });
        });
        overview.Walk(QString::fromStdString(stream_->Name()));
        // Until the tables' answer shows, or 30 s have passed.
        QElapsedTimer waited;
        waited.start();
        while (!overview.MapView().FullyRead() && waited.elapsed() < 30'000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            overview.Poll();
        }
        EXPECT_TRUE(overview.Walking());
        EXPECT_EQ(overview.HeadlineText(),
                  "Damaged in its record tables: 4 problems of 4 kinds in 7 chunks");
        EXPECT_EQ(Rows(overview.ProblemView()), tableRows);
        EXPECT_EQ(overview.MapView().FullyRead(), std::optional<std::int64_t>(0));
        EXPECT_TRUE(overview.MapView()
                        .DescribeAt(overview.MapView().width() / 2)
                        .contains("Only the record tables are read so far"));
        EXPECT_TRUE(overview.StatusText().contains("every byte is being read"))
            << overview.StatusText().toStdString();
        EXPECT_TRUE(overview.SummaryText().contains("the record tables alone"))
            << overview.SummaryText().toStdString();

        if (cancel)
            overview.Cancel();
        {
            const std::lock_guard lock(gate->Lock);
            gate->Released = true;
        }
        gate->Changed.notify_all();
        overview.WaitForWalk();
        EXPECT_FALSE(overview.Walking());
        EXPECT_EQ(overview.MapView().FullyRead(), std::nullopt);
        if (cancel) {
            EXPECT_EQ(overview.HeadlineText(),
                      "Damaged in its record tables: 4 problems of 4 kinds in 7 chunks");
            EXPECT_EQ(Rows(overview.ProblemView()), tableRows);
            EXPECT_TRUE(overview.StatusText().endsWith(
                "the verdict is the record tables'. F5 reads it again."))
                << overview.StatusText().toStdString();
        } else {
            EXPECT_EQ(overview.HeadlineText(), "Damaged: 5 problems of 5 kinds in 7 chunks");
            EXPECT_EQ(Rows(overview.ProblemView()),
                      (std::vector<std::string>{"file-cut 1", "  6 ", "table-too-large 1", "  3 ",
                                                "zero-chunk 1", "  2 ", "pes-header-missing 1",
                                                "  5 1", "unknown-type 1", "  4 1"}));
            EXPECT_FALSE(overview.SummaryText().contains("the record tables alone"));
        }
    }
}

// The walk waits for a FIFO's writer on its own thread; Cancel ends the
// wait, and the window says how far it came; F5 starts again at once. A
// file that does not open says why.
TEST_F(OverviewTest, TheWalkIsCancelledOrSaysWhyItCouldNot)
{
    const std::filesystem::path fifo = stream_->Path().parent_path() / "fifo.ty";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TRecordingWindow overview;
    overview.Walk(QString::fromStdString(fifo.string()));
    EXPECT_TRUE(overview.Walking());
    overview.Cancel();
    overview.WaitForWalk();
    EXPECT_EQ(overview.HeadlineText(), "Stopped at chunk 0: no problem in the part read");
    EXPECT_TRUE(overview.StatusText().endsWith("Cancelled after 0 chunks: F5 reads it again."))
        << overview.StatusText().toStdString();

    // A walk that waits is left to itself: a new one begins at once.
    overview.Walk(QString::fromStdString(fifo.string()));
    overview.Walk(QString::fromStdString(stream_->Name()));
    overview.WaitForWalk();
    EXPECT_EQ(overview.HeadlineText(), "Damaged: 4 problems of 4 kinds in 6 chunks");

    const std::string missing = (stream_->Path().parent_path() / "missing.ty").string();
    overview.Walk(QString::fromStdString(missing));
    overview.WaitForWalk();
    EXPECT_EQ(overview.HeadlineText(), "Could not be opened: No such file or directory");
    EXPECT_EQ(overview.StatusText().toStdString(),
              "Failed to open input file " + missing + ": No such file or directory");
}

} // namespace
} // namespace ravelin::test
