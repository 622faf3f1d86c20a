// The window filling RichEdit1: the real form on Qt's offscreen platform, a
// generated stream, Display and the first paint after it, measured side by
// side with the floor, Qt's own setPlainText of the same text (uncoloured)
// into a plain edit of the same size and font, and its first paint. Repeated
// in turns; medians and their ratio. The views start empty, and once more
// full, as at a second Display. Also the memory of a full view, and Select
// All and Copy of the full view as the keys reach RichEdit1: under X (run
// with QT_QPA_PLATFORM=xcb under xvfb-run) Select All fills the primary
// selection too, which the offscreen platform has not. Last, the longest
// the main thread stands still while a read stalls (WindowStalls.cpp).
//
//   ravelin_window_bench [REPETITIONS]

#include "Form1.h"
#include "MessageBoxes.h"
#include "RichEditBinding.h"
#include "bench/BenchStream.h"
#include "bench/WindowStalls.h"
#include "display/DisplayRun.h"
#include "generator/StreamGenerator.h"

#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QString>
#include <QTextCursor>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ravelin {
namespace {

// Enough media chunks of 70 to 180 records to pass the view's capacity.
constexpr int StreamChunks = 1200;
constexpr std::int64_t GoalLines = 100'000;
constexpr double GoalRatio = 1.5;
constexpr long GoalMiB = 150;
constexpr double GoalSelectAllMs = 300;
constexpr double GoalCopyMs = 1000;
constexpr double GoalFreezeMs = 500;
constexpr double GoalHtmlRatio = 3;

// The boxes a run raises, without waiting on anyone.
class TCountedBoxes final : public TMessageBoxes {
public:
    void ShowBox(std::string_view text, std::string_view, TBoxIcon, std::string_view) override
    {
        Last = std::string(text);
        ++Count;
    }
    std::string Last;
    int Count = 0;
};

// How many lines each number of chunks gives, from the core's run into a
// view that only counts.
class TLineCounter final : public TTextView, public TLabelView, public TDisplayObserver {
public:
    void Clear() override { lines_ = 0; }
    void SetColour(TColour) override {}
    void SetFontName(std::string_view) override {}
    void AddLine(std::string_view text) override
    {
        ++lines_;
        length_ += static_cast<std::int64_t>(text.size()) + 2;
    }
    std::int64_t TextLength() const override { return length_; }
    void Select(std::int64_t, std::int64_t) override {}
    void SetCaption(std::string_view) override {}
    void ChunkShown(const TChunkShown&) override { linesBefore_.push_back(lines_); }

    // The fewest chunks from the offset that list at least `lines` lines.
    int ChunksFor(std::int64_t lines) const
    {
        for (std::size_t chunks = 0; chunks < linesBefore_.size(); ++chunks)
            if (linesBefore_[chunks] >= lines)
                return static_cast<int>(chunks);
        return static_cast<int>(linesBefore_.size());
    }

private:
    std::int64_t lines_ = 0;
    std::int64_t length_ = 0;
    std::vector<std::int64_t> linesBefore_;
};

class TPaintCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        Count += event->type() == QEvent::Paint;
        return false;
    }
    int Count = 0;
};

long StatusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::char_traits<char>::length(field)) / 1024;
    return -1;
}

// From here on VmHWM is the peak since now.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Milliseconds(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename T> T& Control(QWidget& form, const char* name)
{
    auto* control = form.findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) {
        std::fprintf(stderr, "ravelin_window_bench: Form1 has no %s\n", name);
        std::exit(1);
    }
    return *control;
}

class TBench {
public:
    explicit TBench(int repetitions) : repetitions_(repetitions)
    {
        form_.show();
        QApplication::processEvents();
        Control<QLineEdit>(form_, "StreamFileEdit").setText(QString::fromStdString(stream_.Name()));
        Control<QLineEdit>(form_, "OffsetEdit").setText("1"); // past the master chunk
        view_.viewport()->installEventFilter(&viewPaints_);

        // The floor's edit: RichEdit1's size, font and scrolling, shown.
        floor_.setFont(view_.font());
        floor_.setLineWrapMode(view_.lineWrapMode());
        floor_.setVerticalScrollBarPolicy(view_.verticalScrollBarPolicy());
        floor_.setHorizontalScrollBarPolicy(view_.horizontalScrollBarPolicy());
        floor_.resize(view_.size());
        floor_.show();
        floor_.viewport()->installEventFilter(&floorPaints_);
        QApplication::processEvents();

        TLineCounter counter;
        TDisplaySettings settings = form_.Settings();
        settings.CountText = std::to_string(StreamChunks);
        TDisplayRun().RunDisplay(settings, {counter, counter, counter, boxes_, &counter});
        linesChunks_ = counter.ChunksFor(GoalLines);
    }

    // Before any other run, so the peak is the full view's own.
    void MeasureMemory()
    {
        ResetPeakMemory();
        Display(StreamChunks);
        std::printf("memory with the view full: %ld MiB resident after the run, %ld MiB at most "
                    "during it (goal: at most %ld MiB)\n",
                    StatusMiB("VmRSS:"), StatusMiB("VmHWM:"), GoalMiB);
        if (boxes_.Count != 1)
            Fail("the run did not end at the view's capacity");
    }

    // over: each run replaces a view as full as its own, not an empty one.
    void Measure(const char* name, int chunks, bool over = false)
    {
        Display(chunks); // the text for the floor, and a first run
        const QString text = view_.toPlainText();
        const int lines = view_.document()->blockCount() - 1;
        floor_.setPlainText(text);
        QApplication::processEvents();

        std::vector<double> runs, floors;
        for (int repetition = 0; repetition < repetitions_; ++repetition) {
            // In turns, so that what else the machine does falls on both.
            const bool floorFirst = repetition % 2 == 1;
            if (floorFirst)
                floors.push_back(Floor(text, over));
            runs.push_back(Display(chunks, over));
            if (!floorFirst)
                floors.push_back(Floor(text, over));
        }
        const double run = Median(runs);
        const double floor = Median(floors);
        std::printf("%-14s %8d %11lld %9.0f ms %10.0f ms %7.2fx %8s\n", name, lines,
                    static_cast<long long>(text.size() + lines), run, floor, run / floor,
                    run / floor <= GoalRatio ? "met" : "MISSED");
    }

    // Ctrl+A and Ctrl+C in the full view, twice in a row each time, from a
    // caret with no selection; then what a receiver of the copy asks for,
    // and a paste of it over the whole text.
    void MeasureSelectAndCopy()
    {
        Display(StreamChunks);
        view_.setFocus();
        std::vector<double> selects, copies, reselects, recopies, htmls;
        std::int64_t htmlBytes = 0, textBytes = 0;
        for (int repetition = 0; repetition < repetitions_; ++repetition) {
            view_.moveCursor(QTextCursor::Start);
            QApplication::processEvents();
            selects.push_back(Keys(Qt::Key_A));
            copies.push_back(Keys(Qt::Key_C));
            reselects.push_back(Keys(Qt::Key_A));
            recopies.push_back(Keys(Qt::Key_C));
            const QMimeData& copied = *QGuiApplication::clipboard()->mimeData();
            QByteArray html;
            htmls.push_back(Milliseconds([&] { html = copied.data("text/html"); }));
            htmlBytes = html.size();
            textBytes = copied.text().toUtf8().size();
        }
        if (textBytes + view_.document()->blockCount() - 1 < RichEditCapacity * 9 / 10)
            Fail("the copy is not of the full view");

        const bool selection = QGuiApplication::clipboard()->supportsSelection();
        std::printf("\nCtrl+A and Ctrl+C in the full view, each to the end of its events, medians "
                    "of %d,\n%s\n",
                    repetitions_,
                    selection ? "under X: Select All also fills the primary selection"
                              : "offscreen: no primary selection");
        std::printf("%-30s %10s %19s\n", "step", "time", "goal");
        Row("Select All", Median(selects), GoalSelectAllMs);
        Row("Copy", Median(copies), GoalCopyMs);
        Row("Select All again", Median(reselects), GoalSelectAllMs);
        Row("Copy again", Median(recopies), GoalCopyMs);
        Row("the copy's HTML, when asked", Median(htmls), GoalCopyMs);
        // A paste that long goes in in slices: what counts is the longest
        // the window went without handling its events, which a timer of
        // 5 ms sees.
        double paste = 0;
        const double stillMs = bench::LongestStall([&] { paste = Keys(Qt::Key_V); }).first;
        std::printf("%-30s %7.0f ms\n", "Paste over the whole text", paste);
        Row("  the window still in it", stillMs, GoalFreezeMs);
        if (view_.document()->characterCount() < textBytes)
            Fail("the paste did not put the copy back");
        const double ratio = static_cast<double>(htmlBytes) / static_cast<double>(textBytes);
        std::printf("the copy's HTML: %.1f MB for %.1f MB of text, %.2fx (goal: at most %.0fx) "
                    "%s\n",
                    static_cast<double>(htmlBytes) / 1e6, static_cast<double>(textBytes) / 1e6,
                    ratio, GoalHtmlRatio, ratio <= GoalHtmlRatio ? "met" : "MISSED");
    }

    int LinesChunks() const { return linesChunks_; }
    int Repetitions() const { return repetitions_; }

private:
    // The key with Ctrl in RichEdit1, and the events that follow it (the
    // repaint among them).
    double Keys(Qt::Key key)
    {
        return Milliseconds([&] {
            QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
            QApplication::sendEvent(&view_, &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
            QApplication::sendEvent(&view_, &release);
            QApplication::processEvents();
        });
    }

    static void Row(const char* step, double time, double goal)
    {
        std::printf("%-30s %7.0f ms   at most %5.0f ms %8s\n", step, time, goal,
                    time <= goal ? "met" : "MISSED");
    }

    // Display, to the end of its first paint.
    double Display(int chunks, bool over = false)
    {
        if (!over)
            view_.clear();
        Control<QLineEdit>(form_, "ChunksEdit").setText(QString::number(chunks));
        QApplication::processEvents();
        boxes_.Count = 0;
        viewPaints_.Count = 0;
        const double time = Milliseconds([&] {
            Control<QPushButton>(form_, "ConvertBtn").click();
            QApplication::processEvents();
        });
        if (viewPaints_.Count == 0)
            Fail("RichEdit1 did not paint after Display");
        if (boxes_.Count > 0 && boxes_.Last != "RichEdit line insertion error.")
            Fail(("the run ended with \"" + boxes_.Last + '"').c_str());
        return time;
    }

    double Floor(const QString& text, bool over)
    {
        if (over)
            floor_.setPlainText(text);
        else
            floor_.clear();
        QApplication::processEvents();
        floorPaints_.Count = 0;
        const double time = Milliseconds([&] {
            floor_.setPlainText(text);
            QApplication::processEvents();
        });
        if (floorPaints_.Count == 0)
            Fail("the floor's edit did not paint");
        return time;
    }

    [[noreturn]] static void Fail(const char* why)
    {
        std::fprintf(stderr, "ravelin_window_bench: %s\n", why);
        std::exit(1);
    }

    int repetitions_;
    const bench::TBenchStream stream_{"ravelin-window-bench.ty", StreamChunks};
    TCountedBoxes boxes_;
    TForm1 form_{boxes_};
    QPlainTextEdit& view_ = Control<QPlainTextEdit>(form_, "RichEdit1");
    QPlainTextEdit floor_;
    TPaintCounter viewPaints_, floorPaints_;
    int linesChunks_ = 0;
};

} // namespace
} // namespace ravelin

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication application(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    ravelin::TBench bench(repetitions);
    bench.MeasureMemory();
    std::printf("\nDisplay and its first paint against setPlainText of the same text and its "
                "first paint,\nmedians of %d, on Qt's %s platform (goal: at most %.1fx)\n",
                bench.Repetitions(), qPrintable(QGuiApplication::platformName()),
                ravelin::GoalRatio);
    std::printf("%-14s %8s %11s %12s %13s %8s %8s\n", "view", "lines", "characters", "Display",
                "setPlainText", "ratio", "goal");
    bench.Measure("full", ravelin::StreamChunks);
    bench.Measure("100,000 lines", bench.LinesChunks());
    bench.Measure("full over full", ravelin::StreamChunks, true);
    bench.MeasureSelectAndCopy();
    ravelin::bench::MeasureWindowStalls();
    return 0;
}
