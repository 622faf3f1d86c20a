#include "RecordingWindow.h"

#include "ChunkMapView.h"
#include "analysis/SummaryText.h"
#include "interfaces/RunProgress.h"

#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <array>
#include <cctype>
#include <climits>
#include <string>

namespace ravelin {
namespace {

enum TColumn { ChunkColumn, OffsetColumn, RecordColumn, NameColumn, DetailColumn, ColumnCount };

// Archive member names as the window shows them: control characters as
// "\xNN", as the terminal shows them escaped.
std::string ShownName(std::string_view name)
{
    std::string shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr char Hex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += Hex[byte >> 4];
            shown += Hex[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

QString Local(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void TProblemTableModel::SetProblems(std::vector<TProblem> problems)
{
    beginResetModel();
    problems_ = std::move(problems);
    endResetModel();
}

int TProblemTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(problems_.size());
}

int TProblemTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TProblemTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const TProblem& problem = ProblemAt(index.row());
    const TProblemEntry& entry = Problem(problem.Kind);
    if (role == Qt::ToolTipRole)
        return QStringLiteral("%1: %2\n\nWhat it means: %3")
            .arg(QLatin1String(entry.Name), Local(problem.Detail),
                 QLatin1String(entry.Meaning.data(), static_cast<qsizetype>(entry.Meaning.size())));
    switch (index.column()) {
    case ChunkColumn: return QVariant::fromValue(problem.Chunk);
    case OffsetColumn: return QVariant::fromValue(problem.FileOffset);
    case RecordColumn:
        return entry.Place == TProblemPlace::Record ? QVariant::fromValue(problem.Index)
                                                    : QVariant();
    case NameColumn: return QLatin1String(entry.Name);
    case DetailColumn: return Local(problem.Detail);
    default: return {};
    }
}

QVariant TProblemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const std::array<const char*, ColumnCount> names{"chunk", "file offset", "record",
                                                            "problem", "detail"};
    return QString::fromLatin1(names.at(static_cast<std::size_t>(section)));
}

// The walk's hold, asked on the walk's thread: how far it is, for the
// window to read, and whether Cancel was pressed.
class TRecordingWindow::TWalkProgress final : public TRunProgress {
public:
    bool KeepGoing(const TRunProgressFacts& facts) override
    {
        Done = facts.ChunksDone;
        Held = facts.ChunksHeld.value_or(-1);
        return !Stop;
    }

    std::atomic<std::int64_t> Done = 0;
    std::atomic<std::int64_t> Held = -1;
    std::atomic<bool> Stop = false;
};

TRecordingWindow::TRecordingWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), fileLabel_(new QLabel(this)), progress_(new QProgressBar(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)), status_(new QLabel(this)),
      map_(new TChunkMapView(this)), summary_(new QPlainTextEdit(this)),
      table_(new QTableView(this)), problems_(new TProblemTableModel(this))
{
    setObjectName(QStringLiteral("RecordingWindow"));
    setWindowTitle(QStringLiteral("Recording"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    resize(820, 560);

    auto* top = new QHBoxLayout;
    top->addWidget(fileLabel_, 1);
    top->addWidget(progress_);
    top->addWidget(cancel_);
    fileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    progress_->setTextVisible(true);
    map_->setObjectName(QStringLiteral("ChunkMap"));
    map_->setToolTip(QString());

    summary_->setObjectName(QStringLiteral("SummaryText"));
    summary_->setReadOnly(true);
    summary_->setLineWrapMode(QPlainTextEdit::NoWrap);
    summary_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    table_->setObjectName(QStringLiteral("ProblemTable"));
    table_->setModel(problems_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setWordWrap(false);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(summary_);
    split->addWidget(table_);
    split->setStretchFactor(1, 1);
    split->setSizes({420, 400});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(map_);
    layout->addWidget(status_);
    layout->addWidget(split, 1);

    connect(cancel_, &QPushButton::clicked, this, &TRecordingWindow::Cancel);
    connect(table_, &QTableView::clicked, this,
            [this](const QModelIndex& index) { ChooseProblem(index.row()); });
    connect(table_, &QTableView::activated, this,
            [this](const QModelIndex& index) { ChooseProblem(index.row()); });
    connect(map_, &TChunkMapView::ChunksClicked, this, &TRecordingWindow::ChunksChosen);
    auto* again = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(again, &QShortcut::activated, this, [this] { Walk(fileName_); });
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, &TRecordingWindow::Poll);
    cancel_->setEnabled(false);
    progress_->hide();
}

TRecordingWindow::~TRecordingWindow()
{
    Cancel();
    JoinWorker();
}

void TRecordingWindow::Show(const QString& fileName)
{
    if (fileName != fileName_ || (!Walking() && summary_->document()->isEmpty()))
        Walk(fileName);
}

void TRecordingWindow::Walk(const QString& fileName)
{
    Cancel();
    JoinWorker();
    {
        const std::lock_guard lock(doneLock_);
        done_.reset();
    }
    fileName_ = fileName;
    setWindowTitle(QStringLiteral("Recording - %1").arg(fileName));
    fileLabel_->setText(fileName);
    summary_->clear();
    problems_->SetProblems({});
    map_->SetMap({});
    status_->setText(QStringLiteral("Reading the recording..."));
    progress_->setRange(0, 0);
    progress_->show();
    cancel_->setEnabled(true);

    walkProgress_ = std::make_unique<TWalkProgress>();
    TWalkProgress& progress = *walkProgress_;
    const std::string name = QFile::encodeName(fileName).toStdString();
    worker_ = std::thread([this, &progress, name] {
        std::optional<TRecordingOverview> overview;
        try {
            overview = WalkRecording(name, progress);
        } catch (const std::exception& error) {
            overview.emplace();
            overview->OpenFailure = error.what();
        }
        const std::lock_guard lock(doneLock_);
        done_ = std::move(overview);
    });
    poll_.start();
}

void TRecordingWindow::Cancel()
{
    if (walkProgress_)
        walkProgress_->Stop = true;
}

void TRecordingWindow::JoinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

void TRecordingWindow::WaitForWalk()
{
    JoinWorker();
    Poll();
}

void TRecordingWindow::Poll()
{
    std::optional<TRecordingOverview> overview;
    {
        const std::lock_guard lock(doneLock_);
        overview.swap(done_);
    }
    if (!overview) {
        const std::int64_t held = walkProgress_ ? walkProgress_->Held.load() : -1;
        const std::int64_t done = walkProgress_ ? walkProgress_->Done.load() : 0;
        if (held > 0) {
            progress_->setRange(0, static_cast<int>(std::min<std::int64_t>(held, INT_MAX)));
            progress_->setValue(static_cast<int>(std::min<std::int64_t>(done, INT_MAX)));
            progress_->setFormat(QStringLiteral("Chunk %1 of %2").arg(done).arg(held));
        }
        return;
    }
    poll_.stop();
    JoinWorker();
    Present(std::move(*overview));
}

void TRecordingWindow::Present(TRecordingOverview overview)
{
    progress_->hide();
    cancel_->setEnabled(false);
    if (overview.OpenFailure) {
        status_->setText(QStringLiteral("Failed to open input file %1: %2")
                             .arg(fileName_, Local(*overview.OpenFailure)));
        return;
    }
    summary_->setPlainText(Local(ravelin::SummaryText(overview.Summary, ShownName)));
    const std::int64_t kept = static_cast<std::int64_t>(overview.Problems.size());
    problems_->SetProblems(std::move(overview.Problems));
    table_->resizeColumnsToContents();
    map_->SetMap(std::move(overview.Map));

    QString status;
    if (overview.Series3Master)
        status = QStringLiteral("The Series 3 layout from chunk %1: its chunks are not judged. ")
                     .arg(overview.Series3Master->Number);
    if (overview.ProblemsFound == 0)
        status += QStringLiteral("No problems found.");
    else if (overview.ProblemsFound == 1)
        status += QStringLiteral("1 problem. Choose it to display its chunk.");
    else
        status += QStringLiteral("%1 problems. Choose one to display its chunk.")
                      .arg(overview.ProblemsFound);
    if (overview.ProblemsFound > kept)
        status += QStringLiteral(" The table holds the first %1.").arg(kept);
    if (overview.Stopped)
        status += QStringLiteral(" Cancelled after %1 chunks: F5 reads it again.")
                      .arg(overview.Summary.Chunks);
    status_->setText(status);
}

QString TRecordingWindow::SummaryText() const
{
    return summary_->toPlainText();
}

QString TRecordingWindow::StatusText() const
{
    return status_->text();
}

void TRecordingWindow::ChooseProblem(int row)
{
    if (row < 0 || row >= problems_->rowCount())
        return;
    table_->selectRow(row);
    const TProblem& problem = problems_->ProblemAt(row);
    const bool record = Problem(problem.Kind).Place == TProblemPlace::Record;
    Q_EMIT ProblemChosen(problem.Chunk, record ? std::optional(problem.Index) : std::nullopt);
}

} // namespace ravelin
