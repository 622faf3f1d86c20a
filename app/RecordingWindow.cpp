/*
 * Builds the Recording window and drives a TOverviewWalk from a 100 ms timer. Walk() clears the
 * view and starts a walk, and Poll() reads its progress and takes what it hands over in a fixed
 * order: the first walk's snapshots, then the tables' overview, then the every-byte walk's
 * snapshots, then the final overview, after which the walk is dropped. tablesCounts_ marks the
 * second phase: PresentTables sets it, TakeEveryByte reads it, and Walk and Present clear it. The
 * status line is statusBase_ followed by said_, and ShowStatus rebuilds it after either one
 * changes.
 */
#include "RecordingWindow.h"

#include "ChunkMapView.h"
#include "LocalText.h"
#include "OverviewWalk.h"
#include "ProblemPane.h"
#include "RecordingHeadline.h"
#include "analysis/SummaryText.h"
#include "interfaces/MessageSink.h"

#include <QFile>
#include <QFontDatabase>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <string>

namespace ravelin {
namespace {

// The window's size when it first opens, if the screen has room for it.
constexpr QSize PreferredSize{960, 640};
// The summary's widest lines, its type rows, in characters.
constexpr int SummaryColumns = 72;

// Narrows a 64-bit count to the int range a QProgressBar takes: negatives become 0 and
// 3'000'000'000 becomes INT_MAX.
int Clamped(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX));
}

} // namespace

// Every child is parented to this window, so Qt deletes them with it; Qt::Window makes it a
// top-level window even though it has a parent.
TRecordingWindow::TRecordingWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), fileLabel_(new QLabel(this)), headline_(new QLabel(this)),
      progress_(new QProgressBar(this)), cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      status_(new QLabel(this)), map_(new TChunkMapView(this)), summary_(new QPlainTextEdit(this)),
      split_(new QSplitter(Qt::Horizontal, this)), problems_(new TProblemPane(this))
{
    setObjectName(QStringLiteral("RecordingWindow"));
    setWindowTitle(QStringLiteral("Recording"));
    // Keeps the file label's and the progress bar's tooltips working while another window is
    // active.
    setAttribute(Qt::WA_AlwaysShowToolTips);

    fileLabel_->setObjectName(QStringLiteral("RecordingFile"));
    fileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long name is cut rather than widening the window past its screen.
    fileLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headline_->setObjectName(QStringLiteral("Verdict"));
    headline_->setWordWrap(true);
    headline_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = headline_->font();
    big.setBold(true);
    // A quarter larger than the label's own font: 10 pt becomes 12.5 pt.
    big.setPointSizeF(big.pointSizeF() * 1.25);
    headline_->setFont(big);
    status_->setWordWrap(true);
    progress_->setTextVisible(true);
    // Room for the longest text it shows, so that none wraps or is cut.
    progress_->setMinimumWidth(progress_->fontMetrics().horizontalAdvance(
                                   QStringLiteral("Every byte: chunk 99999999 of 99999999")) +
                               48);
    map_->setObjectName(QStringLiteral("ChunkMap"));

    summary_->setObjectName(QStringLiteral("SummaryText"));
    summary_->setReadOnly(true);
    // No wrapping and a fixed font keep the summary's columns lined up.
    summary_->setLineWrapMode(QPlainTextEdit::NoWrap);
    summary_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* top = new QHBoxLayout;
    top->addWidget(fileLabel_, 1);
    top->addWidget(progress_);
    top->addWidget(cancel_);
    split_->setObjectName(QStringLiteral("RecordingSplit"));
    split_->addWidget(summary_);
    split_->addWidget(problems_);
    // Index 1 is the problem pane, so it takes the extra width when the window is resized.
    split_->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(headline_);
    layout->addWidget(map_);
    layout->addWidget(status_);
    // Only the splitter stretches vertically; the rows above it keep their height.
    layout->addWidget(split_, 1);

    connect(cancel_, &QPushButton::clicked, this, &TRecordingWindow::Cancel);
    // Both relays add fileName_, the file currently shown, so the receiver knows which recording
    // the chunk belongs to.
    connect(problems_, &TProblemPane::ProblemChosen, this,
            [this](qint64 chunk, std::optional<std::size_t> record) {
                Q_EMIT ProblemChosen(fileName_, chunk, record);
            });
    connect(map_, &TChunkMapView::ChunksClicked, this,
            [this](qint64 first, qint64 count) { Q_EMIT ChunksChosen(fileName_, first, count); });
    auto* again = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Unlike Show, F5 walks again even when the same file has just been walked.
    connect(again, &QShortcut::activated, this, [this] { Walk(fileName_); });
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Closing runs closeEvent, which saves the place and drops any walk.
    connect(close, &QShortcut::activated, this, &QWidget::close);

    // Walk starts the timer, and it stops when the final result is taken or the window closes.
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, &TRecordingWindow::Poll);
    // Nothing is being walked yet, so Cancel is disabled and the bar hidden until Walk.
    cancel_->setEnabled(false);
    progress_->hide();
}

TRecordingWindow::~TRecordingWindow() = default;

void TRecordingWindow::showEvent(QShowEvent* event)
{
    // Placement happens only on the first show; later shows keep whatever the user made of the
    // window.
    if (!placed_) {
        placed_ = true;
        // The problems take the larger part, unless the user left it otherwise.
        const int summaryWidth =
            summary_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * SummaryColumns + 24;
        place_.Restore(*this, *split_, PreferredSize, parentWidget());
        if (!place_.HasSplitter()) {
            // Example: a window 960 wide with a 600-pixel summary gives min(600, 384) = 384 for
            // the summary and 576 for the problems.
            const int left = std::min(summaryWidth, width() * 2 / 5);
            split_->setSizes({left, width() - left});
        }
        // Deferred until the show has been processed, when the frame geometry is known.
        QTimer::singleShot(0, this, [this] { TRememberedPlace::KeepOnScreen(*this); });
    }
    QWidget::showEvent(event);
}

void TRecordingWindow::closeEvent(QCloseEvent* event)
{
    place_.Save(*this, *split_);
    // A walk nobody watches is cancelled, and not waited for.
    if (walk_) {
        walk_.reset();
        poll_.stop();
        // An empty summary with no walk running makes the next Show of the same file walk again.
        summary_->clear();
    }
    QWidget::closeEvent(event);
}

void TRecordingWindow::Show(const QString& fileName)
{
    // Walks when the name differs, or when nothing is running and the summary is empty (never
    // walked, closed mid-walk, or not opened). Otherwise the window keeps its contents.
    if (fileName != fileName_ || (!Walking() && summary_->document()->isEmpty()))
        Walk(fileName);
}

void TRecordingWindow::Walk(const QString& fileName)
{
    // The walk before, if any, is cancelled and left to end by itself.
    walk_.reset();
    // The main window's word lasts only until the next walk.
    fileName_ = fileName;
    said_.clear();
    setWindowTitle(QStringLiteral("Recording - %1").arg(fileName));
    fileLabel_->setText(fileName);
    fileLabel_->setToolTip(fileName);
    headline_->setText(QStringLiteral("Reading the recording..."));
    summary_->clear();
    problems_->Clear();
    // Back to the first phase, so Poll takes the first walk's snapshots again.
    tablesCounts_.reset();
    map_->SetMap({});
    map_->SetFullyRead(std::nullopt);
    statusBase_ = QStringLiteral("Problems show as they are found: choose one to display its "
                                 "chunk, or a kind for its first.");
    ShowStatus();
    // A 0..0 range shows a busy bar until a total is known.
    progress_->setRange(0, 0);
    progress_->setFormat(QString());
    progress_->show();
    cancel_->setEnabled(true);
    // The walk gets the name in the local 8-bit file-name encoding, together with the test hook.
    walk_ = std::make_unique<TOverviewWalk>(QFile::encodeName(fileName).toStdString(),
                                            beforeEveryByte_);
    poll_.start();
}

void TRecordingWindow::Cancel()
{
    // Only asks the walk to stop: it still hands over a result, which Poll presents as usual.
    if (walk_)
        walk_->Cancel();
}

void TRecordingWindow::WaitForWalk()
{
    if (walk_)
        walk_->Wait();
    // Polls at once so the result is shown without waiting for the next timer tick.
    Poll();
}

void TRecordingWindow::Poll()
{
    // Tests may call Poll directly after the walk has already been dropped.
    if (!walk_)
        return;
    const TOverviewWalk::TProgress now = walk_->Progress();
    // Waiting with no known total: a busy bar, and the tooltip gives how many chunks have arrived.
    if (now.Waiting && !now.Held) {
        progress_->setRange(0, 0);
        progress_->setFormat(QStringLiteral("Waiting for data"));
        progress_->setToolTip(QStringLiteral("A pipe or FIFO: %1 chunks read, waiting for its "
                                             "writer to send more")
                                  .arg(now.Done));
    } else {
        const QString chunk = walk_->ReadingEveryByte() ? QStringLiteral("Every byte: chunk %1")
                                                        : QStringLiteral("Chunk %1");
        // With a total the bar shows a fraction: Done 120 of Held 480 reads "Chunk 120 of 480" at
        // 25%. Otherwise only the text changes.
        if (now.Held && *now.Held > 0) {
            progress_->setRange(0, Clamped(*now.Held));
            progress_->setValue(Clamped(now.Done));
            progress_->setFormat((chunk + QStringLiteral(" of %2")).arg(now.Done).arg(*now.Held));
        } else {
            progress_->setFormat(chunk.arg(now.Done));
        }
    }
    // In the order the walk hands them over: the first walk's last snapshot
    // before its overview. One left behind the tables' overview is older than
    // it, and goes unshown.
    if (!tablesCounts_)
        if (std::optional<TOverviewSnapshot> snapshot = walk_->TakeSnapshot())
            Take(std::move(*snapshot));
    // PresentTables sets tablesCounts_, so the every-byte check below already runs in the same
    // tick.
    if (std::optional<TRecordingOverview> tables = walk_->TakeTablesResult())
        PresentTables(std::move(*tables));
    if (tablesCounts_)
        if (std::optional<TOverviewSnapshot> snapshot = walk_->TakeEveryByteSnapshot())
            TakeEveryByte(std::move(*snapshot));
    // cancelledAt is read before reset() destroys the walk that knows it.
    if (std::optional<TRecordingOverview> overview = walk_->TakeResult()) {
        const std::optional<std::int64_t> cancelledAt = walk_->EveryByteCancelledAt();
        poll_.stop();
        walk_.reset();
        Present(std::move(*overview), cancelledAt);
    }
}

void TRecordingWindow::Take(TOverviewSnapshot snapshot)
{
    // The map gets the chunks mapped so far with the walk's known total.
    map_->SetMap(std::move(snapshot.Map), walk_ ? walk_->Progress().Held : std::nullopt);
    problems_->Add(std::move(snapshot.Problems), snapshot.ProblemCounts);
    headline_->setText(WalkingHeadline(snapshot));
}

// The walk of every byte's findings while it goes on: how far it read, and
// the problems only the payloads show, which the tables' list lacks.
void TRecordingWindow::TakeEveryByte(TOverviewSnapshot snapshot)
{
    // The map is washed out beyond the chunks the every-byte walk has read.
    map_->SetFullyRead(snapshot.Chunks);
    // The other kinds are already listed from the tables, so only the payload-only kinds are
    // added, avoiding duplicates.
    std::erase_if(snapshot.Problems,
                  [](const TProblem& problem) { return !OnlyPayloadsShow(problem.Kind); });
    // The tables' counts by kind, with each payload-only kind's count taken from this walk
    // instead. Tables with 3 of one kind and a walk with 2 of a payload kind give 3 and 2.
    std::array<std::int64_t, ProblemTable.size()> counts = *tablesCounts_;
    for (const TProblemEntry& entry : ProblemTable)
        if (OnlyPayloadsShow(entry.Kind))
            counts[static_cast<std::size_t>(entry.Kind)] =
                snapshot.ProblemCounts[static_cast<std::size_t>(entry.Kind)];
    problems_->Add(std::move(snapshot.Problems), counts);
}

// The tables' answer, while every byte is read beside them.
void TRecordingWindow::PresentTables(TRecordingOverview overview)
{
    const TVerdict& verdict = overview.Verdict;
    headline_->setText(VerdictHeadline(verdict));
    summary_->setPlainText(
        LocalText(ravelin::SummaryText(overview.Walk.Summary, TSummaryOrder::ProblemsFirst)));
    problems_->AddAfterHeld(overview.Problems, verdict.Problems);
    // Marks the second phase; Poll then ignores the first walk's snapshots.
    tablesCounts_ = verdict.Problems;
    map_->SetMap(std::move(overview.Map));
    // Nothing has been read byte by byte yet, so the whole map starts washed out.
    map_->SetFullyRead(0);
    statusBase_ = QStringLiteral("Judged by the record tables; every byte is being read for the "
                                 "PTS, the PES headers and read errors.");
    if (verdict.ProblemTotal() > 0)
        statusBase_ += QStringLiteral(" Choose a problem to display its chunk.");
    ShowStatus();
}

void TRecordingWindow::Present(TRecordingOverview overview, std::optional<std::int64_t> cancelledAt)
{
    progress_->hide();
    cancel_->setEnabled(false);
    // The wash-out is gone: the final map stands as read.
    map_->SetFullyRead(std::nullopt);
    const TVerdict& verdict = overview.Verdict;
    headline_->setText(VerdictHeadline(verdict));
    // Not opened: the status gives the prefix, the file and the reason, and the summary stays as
    // Walk cleared it, so the next Show walks again.
    if (verdict.Kind == TVerdictKind::NotOpened) {
        statusBase_ = LocalText(std::string(OpenFailurePrefix)) +
                      QStringLiteral("%1: %2").arg(fileName_, LocalText(verdict.Reason));
        ShowStatus();
        return;
    }
    summary_->setPlainText(
        LocalText(ravelin::SummaryText(overview.Walk.Summary, TSummaryOrder::ProblemsFirst)));
    // After the tables, the whole file's problems take their place: the same
    // of the kinds the tables show, unless the file changed while it was
    // walked or a read failed. Cancelled, the tables' own stand alone.
    if (tablesCounts_)
        problems_->Clear();
    // Ends the second phase whether or not the tables were shown.
    tablesCounts_.reset();
    problems_->AddAfterHeld(overview.Problems, verdict.Problems);
    map_->SetMap(std::move(overview.Map));
    // The number of problems actually listed is passed as kept, so the status can say the list was
    // cut.
    StatusFor(verdict, static_cast<std::int64_t>(overview.Problems.size()));
    if (cancelledAt) {
        // Appended to StatusFor's text and then trimmed, so an empty base does not leave a leading
        // space.
        statusBase_ = (statusBase_ + QStringLiteral(" Cancelled after %1 chunks of every byte: "
                                                    "the verdict is the record tables'. F5 "
                                                    "reads it again.")
                                         .arg(*cancelledAt))
                          .trimmed();
        ShowStatus();
    }
    // Only when some chunks count their records in byte 0 alone, and only after the window shows
    // the result.
    if (const std::int64_t eightBit = overview.Walk.Summary.EightBitChunks; eightBit > 0)
        Q_EMIT EightBitCountsFound(fileName_, eightBit);
}

// Builds the status from clauses. Example: 250 found and 100 kept gives the choosing hint plus
// "The list holds the first 100." With no problems and no stop it is empty.
void TRecordingWindow::StatusFor(const TVerdict& verdict, std::int64_t kept)
{
    QString status;
    const std::int64_t found = verdict.ProblemTotal();
    if (found > 0)
        status = QStringLiteral("Choose a problem to display its chunk, or a kind for its first.");
    if (found > kept)
        status += QStringLiteral(" The list holds the first %1.").arg(kept);
    if (verdict.Kind == TVerdictKind::Stopped)
        status +=
            QStringLiteral(" Cancelled after %1 chunks: F5 reads it again.").arg(verdict.Chunks);
    // Trimming drops the leading space left when the first clause is missing.
    statusBase_ = status.trimmed();
    ShowStatus();
}

void TRecordingWindow::Say(const QString& text)
{
    said_ = text;
    ShowStatus();
}

void TRecordingWindow::ShowStatus()
{
    // Example: an empty base with said_ "Copied" shows just "Copied", because the joined text is
    // trimmed.
    status_->setText(said_.isEmpty() ? statusBase_
                                     : (statusBase_ + QLatin1Char(' ') + said_).trimmed());
}

void TRecordingWindow::ShowKind(std::optional<TProblemKind> kind)
{
    problems_->ShowKind(kind);
}

QString TRecordingWindow::HeadlineText() const
{
    return headline_->text();
}

QString TRecordingWindow::SummaryText() const
{
    return summary_->toPlainText();
}

QString TRecordingWindow::StatusText() const
{
    return status_->text();
}

void TRecordingWindow::ChooseProblem(const QModelIndex& viewIndex)
{
    problems_->Choose(viewIndex);
}

} // namespace ravelin
