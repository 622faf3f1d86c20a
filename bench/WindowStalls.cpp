// The main thread's longest stall while a read stalls. The read that stalls
// is a FIFO whose writer sends a chunk every two seconds, as a failing disk
// or a network share delivers; the window reads aside (TReadAside) and
// waits for it in slices, against the run reading on the main thread, as the
// window did before, under the same progress dialog. Then F5 in the
// Recording window while its walk scans a .tmf archive of 100,000 members,
// against the time that walk takes to its end, which an F5 that waited for
// the old walk waited for.

#include "WindowStalls.h"

#include "Form1.h"
#include "LabelBinding.h"
#include "MessageBoxes.h"
#include "PublishingMessages.h"
#include "RecordingWindow.h"
#include "RichEditBinding.h"
#include "RunProgressDialog.h"
#include "display/DisplayRun.h"
#include "generator/StreamGenerator.h"
#include "generator/TmfArchive.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin::bench {
namespace {

constexpr double GoalStallMs = 100;
constexpr auto WriterPause = std::chrono::seconds(2);

class TQuietBoxes final : public TMessageBoxes {
public:
    void ShowBox(std::string_view, std::string_view, TBoxIcon, std::string_view) override {}
};

// A FIFO whose writer sends `chunks` chunks, pausing before each after the
// first.
class TSlowFifo {
public:
    TSlowFifo(const std::filesystem::path& path, int chunks) : path_(path)
    {
        std::filesystem::remove(path_);
        ::mkfifo(path_.c_str(), 0600);
        TStreamOptions options;
        options.MediaChunks = chunks;
        options.MasterChunk = false;
        const std::vector<std::uint8_t> bytes = GenerateStream(options);
        writer_ = std::thread([this, bytes] {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            for (std::size_t at = 0; at < bytes.size(); at += ChunkSize) {
                if (at > 0)
                    std::this_thread::sleep_for(WriterPause);
                if (::write(fd, bytes.data() + at, ChunkSize) < 0)
                    break;
            }
            ::close(fd);
        });
    }
    ~TSlowFifo()
    {
        writer_.join();
        std::filesystem::remove(path_);
    }
    std::string Name() const { return path_.string(); }

private:
    std::filesystem::path path_;
    std::thread writer_;
};

// The hook as the window's run was told before it read aside: nothing of
// waits, so the dialog let no event through before it showed.
class TUntoldWaits final : public TRunProgress {
public:
    explicit TUntoldWaits(TRunProgress& inner) : inner_(inner) {}
    bool KeepGoing(const TRunProgressFacts& facts) override
    {
        TRunProgressFacts untold = facts;
        untold.Waiting = false;
        return inner_.KeepGoing(untold);
    }

private:
    TRunProgress& inner_;
};

void Row(const char* what, std::pair<double, double> measured, bool goal)
{
    std::printf("%-52s %8.0f ms %9.0f ms %8s\n", what, measured.first, measured.second,
                goal ? (measured.first <= GoalStallMs ? "met" : "MISSED") : "");
}

} // namespace

// The longest gap between the ticks of a 5 ms timer while `step` runs, and
// how long the step took, in milliseconds.
std::pair<double, double> LongestStall(const std::function<void()>& step)
{
    double stillMs = 0;
    QElapsedTimer sinceTick, whole;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        stillMs = std::max(stillMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    tick.start();
    sinceTick.start();
    whole.start();
    step();
    stillMs = std::max(stillMs, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    return {stillMs, static_cast<double>(whole.nsecsElapsed()) / 1e6};
}

void MeasureWindowStalls()
{
    const auto folder = std::filesystem::temp_directory_path();
    std::printf("\nThe main thread's longest stall (a 5 ms timer's longest gap; goal: at most "
                "%.0f ms)\n%-52s %11s %12s %8s\n",
                GoalStallMs, "action", "stall", "took", "goal");
    TQuietBoxes boxes;
    TForm1 form(boxes);
    form.show();
    QApplication::processEvents();
    auto& count = *form.findChild<QLineEdit*>(QStringLiteral("ChunksEdit"));
    count.setText(QStringLiteral("3"));
    {
        const TSlowFifo fifo(folder / "ravelin-stall-bench.ty", 3);
        form.SetStreamFile(QString::fromStdString(fifo.Name()));
        Row("Display, 3 chunks 2 s apart, read aside",
            LongestStall([&] { form.ConvertBtnClick(); }), true);
    }
    {
        // As the window read before: on the main thread, under the dialog.
        const TSlowFifo fifo(folder / "ravelin-stall-bench.ty", 3);
        form.SetStreamFile(QString::fromStdString(fifo.Name()));
        Row("the same read on the main thread (before)", LongestStall([&] {
                auto& edit = *form.findChild<QPlainTextEdit*>(QStringLiteral("RichEdit1"));
                TRichEditBinding view(edit);
                TLabelBinding records(*form.findChild<QLabel*>(QStringLiteral("RecordLabel")));
                TLabelBinding first(*form.findChild<QLabel*>(QStringLiteral("FirstBytesLabel")));
                TPublishingMessages messages(boxes, view);
                TRunProgressDialog dialog(form);
                TUntoldWaits progress(dialog);
                TDisplayRun().RunDisplay(form.Settings(),
                                         {view, records, first, messages, nullptr, &progress});
            }),
            false);
    }

    // An archive of 100,352 members of 512 bytes: its headers are scanned
    // before the first chunk is read.
    const auto archive = folder / "ravelin-stall-bench.tmf";
    {
        TStreamOptions options;
        options.MediaChunks = 391;
        std::ofstream out(archive, std::ios::binary);
        WriteTmfArchive(options, TTmfOptions{512}, out);
    }
    const QString name = QString::fromStdString(archive.string());
    TRecordingWindow overview;
    overview.show();
    const auto whole = LongestStall([&] {
        overview.Walk(name);
        overview.WaitForWalk();
    });
    std::printf("%-52s %11s %9.0f ms\n", "the walk of the archive, to its end", "", whole.second);
    overview.Walk(name);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Row("F5 50 ms into that walk", LongestStall([&] {
            overview.Walk(name);
            QApplication::processEvents();
        }),
        true);
    Row("closing the window during the walk", LongestStall([&] {
            overview.Walk(name);
            overview.close();
            QApplication::processEvents();
        }),
        true);
    std::filesystem::remove(archive);
}

} // namespace ravelin::bench
