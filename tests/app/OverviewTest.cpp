// What the window adds around its designed controls, on the offscreen
// platform: the Recording window and what choosing in it does, the keys, the
// empty view's reason, line details, find, zoom and the screen rule.

#include "ChunkMapView.h"
#include "FindDialog.h"
#include "Form1.h"
#include "GoToDialog.h"
#include "RecordingWindow.h"
#include "ScreenPlace.h"

#include "BoxRecorder.h"
#include "stream/Chunk.h"
#include "tests/support/ChunkBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace ravelin::test {
namespace {

// A PES header with PTS 90000 (one second), as a video record's payload.
const std::vector<std::uint8_t> VideoPesHeader{0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x80,
                                               0x80, 0x05, 0x21, 0x00, 0x05, 0xBF, 0x21};

// A damaged recording of six chunks: 0 the master chunk, 1 media, 2 zero,
// 3 an overwritten table (count 65535), 4 an unknown type at record 1, and
// a cut end in chunk 5.
std::vector<std::uint8_t> DamagedRecording()
{
    // A whole chunk of filler with the master signature over its start, so the walk reads chunk 0
    // as the master chunk.
    std::vector<std::uint8_t> master(ChunkSize, 0x5A);
    std::copy(MasterChunkSignature.begin(), MasterChunkSignature.end(), master.begin());
    const std::array<std::uint8_t, 4> version{0, 0, 0, 2}; // the record-table layout
    std::copy(version.begin(), version.end(), master.begin() + 4);
    // Two records, the second taking the 14-byte VideoPesHeader as its payload.
    const std::vector<std::uint8_t> media =
        TChunkBuilder().Record(0, 0, 0x01).Record(14, 6, 0xE0).Payload(VideoPesHeader).Bytes();
    const std::vector<std::uint8_t> zero(ChunkSize, 0);
    // A record count of 0xFFFF, which the overview reports as table-too-large and the view shows
    // as 65535 records.
    const std::vector<std::uint8_t> overwritten =
        TChunkBuilder().Count(0xFFFF).Tag(0x00, 0x80).Bytes();
    // Record 1 has type 0x07, which the walk does not know: it is reported as unknown-type at
    // chunk 4, record 1.
    const std::vector<std::uint8_t> unknown =
        TChunkBuilder().Record(0, 0, 0x01).Record(0, 0, 0x07).Bytes();
    // The media chunk cut to 1000 bytes, so the file ends partway into chunk 5 and the walk
    // reports file-cut there.
    std::vector<std::uint8_t> cut = media;
    cut.resize(1000);
    // The order fixes the chunk numbers 0 to 5 that every test below relies on.
    return Concat({master, media, zero, overwritten, unknown, cut});
}

// Each test gets a fresh temporary file holding DamagedRecording(), named in the form's stream
// field, with the form shown and made active. boxes_ collects any message box the form shows.
class OverviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        stream_.emplace(DamagedRecording());
        form_.SetStreamFile(QString::fromStdString(stream_->Name()));
        form_.show();
        QApplication::setActiveWindow(&form_);
        QApplication::processEvents();
    }

    // Looks up a designed control by its object name. A name that is absent is reported with the
    // failure.
    template <typename TWidget> TWidget& Control(const char* name)
    {
        auto* control = form_.findChild<TWidget*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }
    QLineEdit& Offset() { return Control<QLineEdit>("OffsetEdit"); }
    QLineEdit& Count() { return Control<QLineEdit>("ChunksEdit"); }
    QPlainTextEdit& Listing() { return Control<QPlainTextEdit>("RichEdit1"); }
    QString RecordLabel() { return Control<QLabel>("RecordLabel").text(); }
    int CaretLine() { return Listing().textCursor().blockNumber(); }

    // sendEvent delivers the key at once, and processEvents then runs whatever the key queued, so
    // the test sees the key's effects when Press returns.
    void Press(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&target, &press);
        QApplication::processEvents();
    }

    // Opens the Recording window as the form does and blocks until its walk is over, so the
    // summary, problems and map are complete.
    TRecordingWindow& WalkedOverview()
    {
        TRecordingWindow& overview = form_.ShowRecording();
        overview.WaitForWalk();
        return overview;
    }

    // Declared before form_, which is constructed from it. Members are initialised in declaration
    // order, so this order must stay.
    TBoxRecorder boxes_;
    TForm1 form_{boxes_};
    std::optional<TTempFile> stream_;
};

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
    // Rows come in chunk order, and a chunk's own problem has no record number.
    const QList<TRow> expected{{2, "", "zero-chunk"},
                               {3, "", "table-too-large"},
                               {4, "1", "unknown-type"},
                               {5, "", "file-cut"}};
    const TProblemTableModel& problems = overview.Problems();
    ASSERT_EQ(problems.rowCount(), static_cast<int>(expected.size()));
    for (int row = 0; row < problems.rowCount(); ++row) {
        const auto cell = [&](int column) { return problems.index(row, column).data().toString(); };
        EXPECT_EQ(cell(0).toLongLong(), expected[row].Chunk) << row;
        // Column 1 holds the byte offset, chunk × 131072; chunk 3 gives 393216.
        EXPECT_EQ(cell(1).toLongLong(), expected[row].Chunk * 131072) << row;
        EXPECT_EQ(cell(2), expected[row].Record) << row;
        EXPECT_EQ(cell(3), expected[row].Name) << row;
    }

    // Chunks 3 and 4 both get the Damaged mark, though their problems differ.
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
    // Chunk 3's count of 65535 is shown even though its table is not listed. The hint gives the
    // reason, and no box is shown.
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
    // x = 4 + 2×100 + 50 = 254. The bar starts 4 pixels in, so this is the middle of chunk 2,
    // which starts at byte 262144 = 2 × 131072.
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
    // 1200 bins of 16 chunks across 600 pixels gives two bins to a pixel.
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
    // x = 104 is pixel 100, which covers bins 200 and 201. Bin 201 is Cut, the worse of the two,
    // so the click displays its 16 chunks from 201 × 16 = 3216.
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
    // Opening this FIFO for reading waits until a writer opens it, and none does here.
    const std::filesystem::path fifo = stream_->Path().parent_path() / "fifo.ty";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TRecordingWindow overview;
    overview.Walk(QString::fromStdString(fifo.string()));
    // Walk returns while the walk still waits, since the walk runs on its own thread.
    EXPECT_TRUE(overview.Walking());
    overview.Cancel();
    overview.WaitForWalk();
    EXPECT_TRUE(overview.StatusText().endsWith("Cancelled after 0 chunks: F5 reads it again."))
        << overview.StatusText().toStdString();

    // The status for a missing file gives the path followed by the system's error text.
    const std::string missing = (stream_->Path().parent_path() / "missing.ty").string();
    overview.Walk(QString::fromStdString(missing));
    overview.WaitForWalk();
    EXPECT_EQ(overview.StatusText().toStdString(),
              "Failed to open input file " + missing + ": No such file or directory");
}

TEST_F(OverviewTest, TheLegendNamesEveryColour)
{
    form_.ShowColourLegend();
    const QString legend = Control<QLabel>("LegendText").text();
    for (const char* shown :
         {"(aud-P)", "(audio)", "(vid-P)", "(vid-H)", "(video)", "size=", "media chunk",
          "master chunk", "zero chunk", "cut chunk", "damaged chunk"})
        EXPECT_TRUE(legend.contains(QLatin1String(shown))) << shown;
}

TEST_F(OverviewTest, StepKeysMoveThroughTheChunksAndDisplay)
{
    // Up and Down step the focused field by one. The offset starts at 0 here, and Down stops
    // there.
    Press(Offset(), Qt::Key_Up);
    EXPECT_EQ(Offset().text(), "1");
    Press(Offset(), Qt::Key_Down);
    Press(Offset(), Qt::Key_Down); // not below chunk 0
    EXPECT_EQ(Offset().text(), "0");
    Press(Count(), Qt::Key_Up);
    EXPECT_EQ(Count().text(), "2");
    EXPECT_TRUE(Listing().document()->isEmpty()); // stepping a field runs nothing

    // Ctrl+PageDown moves the offset on by the count and displays: 1 + 2 = 3, listing chunks 3 and
    // 4. Ctrl+PageUp takes the 2 back off, pressed from any field.
    Offset().setText("1");
    Press(Listing(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Offset().text(), "3");
    EXPECT_EQ(RecordLabel(), "Records: 2(dec)"); // chunks 3 and 4: 4 is shown last
    Press(Count(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Offset().text(), "1");

    // The listing is cleared first, so the test can see that F5, pressed on a checkbox, displays
    // anew.
    Listing().clear();
    Press(Control<QCheckBox>("AudioCheck"), Qt::Key_F5);
    EXPECT_FALSE(Listing().document()->isEmpty());

    // Up in a field that holds no number keeps its meaning (none).
    Count().setText("many");
    Press(Count(), Qt::Key_Up);
    EXPECT_EQ(Count().text(), "many");
    EXPECT_TRUE(boxes_.Shown.empty());
}

TEST_F(OverviewTest, GoToOffersTheEndsAndTakesAChunkOrAByteOffset)
{
    std::optional<std::int64_t> offeredFirst, offeredLast;
    // The asker stands in for the Go To dialog. It records the ends it is offered and returns
    // answer: a number, and whether that number is a byte offset.
    TForm1::TGoTo answer{4, false};
    form_.SetGoToAsker([&](std::optional<std::int64_t> first, std::optional<std::int64_t> last) {
        offeredFirst = first;
        offeredLast = last;
        return std::optional(answer);
    });
    Press(Control<QLineEdit>("StreamFileEdit"), Qt::Key_G, Qt::ControlModifier);
    // The ends offered are the first media chunk, 1, and the last chunk, 5.
    EXPECT_EQ(offeredFirst, 1);
    EXPECT_EQ(offeredLast, 5);
    EXPECT_EQ(Offset().text(), "4");
    EXPECT_EQ(Count().text(), "1");
    EXPECT_EQ(RecordLabel(), "Records: 2(dec)");

    // Byte 393316 = 3 × 131072 + 100 lies in chunk 3.
    answer = {3 * 131072 + 100, true};
    Press(Listing(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Offset().text(), "3");

    // The dialog's own number: decimal or hex, nothing else.
    EXPECT_EQ(ParseGoToNumber(" 786432 "), 786432);
    // A leading $ marks hex: C0000 is 786432.
    EXPECT_EQ(ParseGoToNumber("$C0000"), 786432);
    // Underscores and minus signs are refused, while 0x100000000, which is 2^32, is accepted.
    EXPECT_EQ(ParseGoToNumber("0x1_0"), std::nullopt);
    EXPECT_EQ(ParseGoToNumber("-1"), std::nullopt);
    EXPECT_EQ(ParseGoToNumber("0x100000000"), 4294967296);
}

TEST_F(OverviewTest, ADroppedFileIsDisplayed)
{
    // The dropped file is the fixture's own, and offset 1 is set beforehand so that chunk 1 is
    // displayed.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(stream_->Name()))});
    Offset().setText("1");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Listing().viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Listing().viewport(), &drop);
    EXPECT_EQ(RecordLabel(), "Records: 0"); // once the drop is done
    // The display waits for a queued event; once that event runs, chunk 1 and its two records are
    // shown.
    QApplication::processEvents();
    EXPECT_EQ(RecordLabel(), "Records: 2(dec)");
    EXPECT_FALSE(Listing().document()->isEmpty());
}

TEST_F(OverviewTest, AnEmptyViewSaysWhy)
{
    struct TCase {
        const char* Offset;
        const char* Count;
        bool Kinds; // all three kinds checked
        std::string Hint;
    };
    // The cases run in order on one form. The second case displays chunk 1, and the third and
    // fourth keep its labels. A chunk that lists records gets no hint. With no kind checked, the
    // last case filters out both of chunk 1's records.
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
    for (const TCase& c : cases) {
        Offset().setText(c.Offset);
        Count().setText(c.Count);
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
    // Chunk 1 begins at byte 131072. Its record headers lie at 131076 and 131092, 16 bytes apart,
    // and the second record's payload follows the table at 131108.
    Offset().setText("1");
    Press(Offset(), Qt::Key_F5);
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
    start.insertText("x\n");
    EXPECT_EQ(form_.LineDetails(1), "");
}

TEST_F(OverviewTest, FindTakesTextOrHexBytesAcrossTheGroups)
{
    Offset().setText("1");
    Press(Offset(), Qt::Key_F5);
    // Header bytes 3 and 4 (E0, then 00 of the next group) lie two spaces apart.
    EXPECT_TRUE(form_.FindInListing("e0 00", true, false));
    EXPECT_EQ(Listing().textCursor().selectedText(), "E0  00");
    EXPECT_EQ(CaretLine(), 1);
    // A text search finds the kind label, while no line of chunk 1 shows (aud-P).
    EXPECT_TRUE(form_.FindInListing("(vid-P)", false, true));
    EXPECT_EQ(Listing().textCursor().selectedText(), "(vid-P)");
    EXPECT_FALSE(form_.FindInListing("(aud-P)", false, false));
    EXPECT_FALSE(form_.FindInListing("E", true, false)); // half a byte

    // FindPattern refuses empty text, and in hex mode a non-hex digit. Hex digits match whether or
    // not the listing spaces them, in either case.
    EXPECT_FALSE(FindPattern("", false));
    EXPECT_FALSE(FindPattern("0G", true));
    EXPECT_TRUE(FindPattern("0001e0", true)->match("00 00 01 E0").hasMatch());
}

TEST_F(OverviewTest, FindAndOverviewKeys)
{
    Offset().setText("1");
    Count().setText("4"); // (0x01) on the first line of chunks 1 and 4
    Press(Offset(), Qt::Key_F5);
    ASSERT_TRUE(form_.FindInListing("(0x01)", false, false));
    const int first = CaretLine();
    // F3 finds the next match, further down. Shift+F3 pressed in the offset field goes back to the
    // first, so the find keys work from a field as well.
    Press(Listing(), Qt::Key_F3);
    const int second = CaretLine();
    EXPECT_GT(second, first);
    Press(Offset(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(CaretLine(), first);

    // Ctrl+F opens the find dialog. Ctrl+I, pressed here in SizeEdit, opens the Recording window
    // for the form's file.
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

TEST_F(OverviewTest, ZoomKeepsTheListingsFixedPitch)
{
    // Each Ctrl+Plus, from the listing or a field, grows the font by one pixel. One wheel notch
    // back with Ctrl (angle -120) shrinks it by one, and Ctrl+0 restores the designed size.
    const int designed = Listing().font().pixelSize();
    Press(Listing(), Qt::Key_Plus, Qt::ControlModifier);
    Press(Offset(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(Listing().font().pixelSize(), designed + 2);
    QWheelEvent wheel(QPointF(5, 5), Listing().viewport()->mapToGlobal(QPointF(5, 5)), {},
                      QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Listing().viewport(), &wheel);
    EXPECT_EQ(Listing().font().pixelSize(), designed + 1);
    EXPECT_TRUE(QFontInfo(Listing().font()).fixedPitch());
    Press(Listing(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(Listing().font().pixelSize(), designed);
}

TEST(ScreenPlace, TheWindowStaysWhereDesignedUnlessThatLeavesTheScreen)
{
    // The designed window ends at x 986 and y 557.
    const QRect designed(196, 123, 790, 434);
    struct TCase {
        QRect Available;
        QRect Kept;
    };
    // A window that would leave the screen is moved back. An 800-wide screen gives x = 800 - 790 =
    // 10, and a panel ending at y 530 gives y = 530 - 434 = 96. A screen smaller than the window
    // gives the window the whole screen. A screen to the right moves x to that screen's left edge,
    // 1280.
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
