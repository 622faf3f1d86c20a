// Long runs in the window: the progress dialog, its Cancel, and FIFOs that
// never freeze the window. The dialog shows at once here (a delay of 0), and
// Cancel is pressed on what it shows, never after a time.

#include "Form1.h"

#include "BoxRecorder.h"
#include "RunProgressDialog.h"
#include "stream/Chunk.h"
#include "tests/support/ChunkBuilder.h"
#include "tests/support/ExampleChunk.h"
#include "tests/support/LateWriter.h"
#include "tests/support/StallingWriter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin::test {
namespace {

TEST(RunProgress, DescribesTheChunksOrTheBytes)
{
    constexpr std::int64_t All = 2147483647;
    struct TCase {
        const char* Name;
        TRunProgressFacts Facts;
        TProgressShown Shown;
    };
    const std::vector<TCase> cases = {
        {"a regular file, all of it",
         {11, All, 1'441'792, 10000},
         {"Chunk 12 of 10000", 11, 10000}},
        {"a FIFO, all of it", {8, All, 1'048'576, std::nullopt}, {"1048576 bytes read", 0, 0}},
        {"a FIFO, five chunks", {0, 5, 0, std::nullopt}, {"Chunk 1 of 5", 0, 5}},
        {"a pipe to its end (--all)",
         {3, std::nullopt, 393'216, std::nullopt},
         {"393216 bytes read", 0, 0}},
        {"fewer asked than the file holds", {2, 3, 262'144, 10000}, {"Chunk 3 of 3", 2, 3}},
        {"more asked than the file holds", {0, 10000, 0, 40}, {"Chunk 1 of 40", 0, 40}},
        {"a FIFO without a writer",
         {0, 3, 0, std::nullopt, true},
         {"Chunk 1 of 3: waiting for data", 0, 3}},
        {"a file's read, a moment", {4, 10, 524'288, 10, true, 40}, {"Chunk 5 of 10", 4, 10}},
        {"a file's read that stalls",
         {4, 10, 524'288, 10, true, 2000},
         {"Chunk 5 of 10: waiting for the read", 4, 10}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DescribeProgress(c.Facts), c.Shown) << c.Name;
}

// What the dialog showed when Cancel was pressed.
struct TSeenDialog {
    std::string Label;
    int Maximum = 0;
    std::string Title;
    bool Modal = false;
};

// Presses the Cancel button of the form's progress dialog once the dialog
// shows what `when` waits for. It looks whenever the run lets events through.
class TCanceller {
public:
    TCanceller(QWidget& form, std::function<bool(const QProgressDialog&)> when)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, &form, when = std::move(when)] {
            auto* dialog = form.findChild<QProgressDialog*>();
            if (!dialog || !dialog->isVisible() || !when(*dialog))
                return;
            Seen = TSeenDialog{dialog->labelText().toStdString(), dialog->maximum(),
                               dialog->windowTitle().toStdString(), dialog->isModal()};
            timer_.stop();
            auto* cancel = dialog->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), "Cancel");
            cancel->click();
        });
        timer_.start();
    }

    std::optional<TSeenDialog> Seen;

private:
    QTimer timer_;
};

// One window for one case, its dialog showing at once.
struct TWindow {
    TWindow()
    {
        Form.SetProgressDelay(std::chrono::milliseconds(0));
        Form.show();
        QApplication::processEvents();
    }
    template <typename T> T& Control(const char* name)
    {
        T* control = Form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }
    void Run(const std::string& fileName, const char* count, const char* size = "*")
    {
        Form.SetStreamFile(QString::fromStdString(fileName));
        Control<QLineEdit>("ChunksEdit").setText(QString::fromLatin1(count));
        Control<QLineEdit>("SizeEdit").setText(QString::fromLatin1(size));
        Form.ConvertBtnClick();
    }
    std::string Text() { return Control<QPlainTextEdit>("RichEdit1").toPlainText().toStdString(); }
    std::string Caption(const char* label) { return Control<QLabel>(label).text().toStdString(); }
    bool DialogGone() const { return Form.findChild<QProgressDialog*>() == nullptr; }

    TBoxRecorder Boxes;
    TForm1 Form{Boxes};
};

std::string FifoBeside(const TTempFile& temp)
{
    std::string fifo = (temp.Path().parent_path() / "live.ty").string();
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    return fifo;
}

// A 10,000-chunk recording whose records are all hidden, asked in full and
// as "all of it": Cancel at the dialog's first showing ends the run after
// its first chunk, with that chunk's labels and separator, and no box. The
// file is sparse: only its first chunks hold a table, each tagged with its
// number in bytes 2-3.
TEST(RunProgressWindow, CancelEndsALongRunWithWhatItShowed)
{
    constexpr std::int64_t Chunks = 10000;
    const TTempFile stream(std::vector<std::uint8_t>{});
    std::filesystem::resize_file(stream.Path(), Chunks * ChunkSize);
    {
        const int fd = ::open(stream.Name().c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (std::uint8_t chunk = 0; chunk < 8; ++chunk) {
            const auto bytes =
                TChunkBuilder().Tag(chunk, 0).Record(8, 3, 0xE0).Record(4, 3, 0xC0).Bytes();
            const std::size_t table = RecordTableOffset + 2 * RecordHeaderSize;
            ASSERT_EQ(::pwrite(fd, bytes.data(), table, static_cast<off_t>(chunk * ChunkSize)),
                      static_cast<ssize_t>(table));
        }
        ::close(fd);
    }

    for (const char* count : {"10000", "2147483647"}) {
        SCOPED_TRACE(count);
        TWindow window;
        // Once a chunk was shown (the dialog may first show while the
        // first is read): "Chunk K of 10000" then means K - 1 were shown.
        TCanceller canceller(window.Form, [](const QProgressDialog& dialog) {
            const QString label = dialog.labelText();
            return label.startsWith(QStringLiteral("Chunk ")) &&
                   !label.startsWith(QStringLiteral("Chunk 1 of"));
        });
        window.Run(stream.Name(), count, "<0");

        ASSERT_TRUE(canceller.Seen) << "no progress dialog showed";
        const int shown = std::stoi(canceller.Seen->Label.substr(6)) - 1;
        ASSERT_GE(shown, 1) << canceller.Seen->Label;
        EXPECT_TRUE(canceller.Seen->Label.ends_with(" of 10000")) << canceller.Seen->Label;
        EXPECT_EQ(canceller.Seen->Maximum, Chunks);
        EXPECT_EQ(canceller.Seen->Title, ProgramTitle());
        EXPECT_TRUE(canceller.Seen->Modal);
        std::string separators;
        for (int chunk = 0; chunk < shown; ++chunk)
            separators += " \n";
        EXPECT_EQ(window.Text(), separators); // each chunk's separator alone
        // The last chunk shown: one of the eight tagged with their number,
        // or a sparse one of zeros.
        const int last = shown - 1;
        EXPECT_EQ(window.Caption("RecordLabel"), last < 8 ? "Records: 2(dec)" : "Records: 0(dec)");
        EXPECT_EQ(window.Caption("FirstBytesLabel"),
                  last < 8 ? "First 4 bytes: 02 00 0" + std::to_string(last) + " 00"
                           : "First 4 bytes: 00 00 00 00");
        EXPECT_TRUE(window.Boxes.Shown.empty());
        EXPECT_TRUE(window.DialogGone());
    }
}

// A FIFO that no program writes: the run neither blocks in the open nor
// takes the missing writer for the end; it waits under the dialog, and
// Cancel ends it with nothing shown. Should it wait for a writer, the late
// writer ends the wait after 30 s and the test fails.
TEST(RunProgressWindow, CancelEndsTheWaitForAFifoWithoutAWriter)
{
    const TTempFile temp(std::vector<std::uint8_t>{}, "unused");
    const std::string fifo = FifoBeside(temp);
    TLateWriter rescue(fifo);
    TWindow window;
    TCanceller canceller(window.Form, [](const QProgressDialog&) { return true; });
    window.Run(fifo, "3");

    EXPECT_FALSE(rescue.Came()) << "the run waited for a writer";
    ASSERT_TRUE(canceller.Seen) << "no progress dialog showed";
    EXPECT_EQ(canceller.Seen->Label, "Chunk 1 of 3: waiting for data");
    EXPECT_EQ(window.Text(), "");
    EXPECT_EQ(window.Caption("RecordLabel"), "Records: 0");
    EXPECT_TRUE(window.Boxes.Shown.empty());
    EXPECT_TRUE(window.DialogGone());
}

// A FIFO whose writer sends one chunk and then holds it open: the chunk is
// listed while the run waits for the next, and Cancel keeps it, as a file of
// that chunk lists it. The dialog counts chunks of a count, bytes of "all".
TEST(RunProgressWindow, CancelKeepsWhatASlowFifoSent)
{
    const auto chunk = ExampleRecordsChunk();
    const TTempFile file(chunk);
    TWindow reference;
    reference.Form.SetProgressDelay(ProgressDelay);
    reference.Run(file.Name(), "1");
    ASSERT_NE(reference.Text(), "");

    struct TCase {
        const char* Count;
        std::string Label;
        int Maximum;
    };
    for (const TCase& c : {TCase{"5", "Chunk 2 of 5: waiting for data", 5},
                           {"2147483647", "131072 bytes read: waiting for data", 0}}) {
        SCOPED_TRACE(c.Count);
        const TTempFile temp(std::vector<std::uint8_t>{}, "unused");
        const std::string fifo = FifoBeside(temp);
        TStallingWriter writer(fifo, {chunk.begin(), chunk.end()});
        TWindow window;
        TCanceller canceller(window.Form, [&c](const QProgressDialog& dialog) {
            return dialog.labelText().toStdString() == c.Label;
        });
        window.Run(fifo, c.Count);
        writer.Release();

        ASSERT_TRUE(canceller.Seen) << "the dialog never showed " << c.Label;
        EXPECT_EQ(canceller.Seen->Maximum, c.Maximum);
        EXPECT_EQ(window.Text(), reference.Text());
        EXPECT_EQ(window.Caption("RecordLabel"), "Records: 2(dec)");
        EXPECT_EQ(window.Caption("FirstBytesLabel"), "First 4 bytes: 02 00 11 22");
        EXPECT_TRUE(window.Boxes.Shown.empty());
        EXPECT_TRUE(window.DialogGone());
    }
}

// A read that stalls is waited for aside: the window's timers and paints go
// on before the dialog shows (here after the designed half second), and
// Escape in the dialog ends the wait with what was read. The FIFO's writer
// sends one chunk and then stops, as a failing disk or a network share does.
TEST(RunProgressWindow, AStalledReadLeavesTheWindowItsEventsAndEscapeEndsIt)
{
    const auto chunk = ExampleRecordsChunk();
    const TTempFile temp(std::vector<std::uint8_t>{}, "unused");
    const std::string fifo = FifoBeside(temp);
    TStallingWriter writer(fifo, {chunk.begin(), chunk.end()});

    TWindow window;
    window.Form.SetProgressDelay(ProgressDelay);
    bool running = false;
    int ticksWithoutDialog = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        auto* dialog = window.Form.findChild<QProgressDialog*>();
        if (running && (!dialog || !dialog->isVisible()))
            ++ticksWithoutDialog;
        if (dialog && dialog->isVisible() && dialog->labelText().endsWith("waiting for data")) {
            tick.stop();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog, &escape);
        }
    });
    tick.start();
    running = true;
    window.Run(fifo, "3");
    running = false;
    writer.Release();

    EXPECT_GT(ticksWithoutDialog, 1) << "the window's timers stood still under the read";
    EXPECT_FALSE(tick.isActive()) << "the dialog never said it waits";
    EXPECT_EQ(window.Caption("RecordLabel"), "Records: 2(dec)");
    EXPECT_TRUE(window.Boxes.Shown.empty());
    EXPECT_TRUE(window.DialogGone());
}

} // namespace
} // namespace ravelin::test
