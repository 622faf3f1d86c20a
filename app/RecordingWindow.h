#pragma once

#include "ProblemPane.h"
#include "RememberedPlace.h"
#include "analysis/RecordingOverview.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;

namespace ravelin {

class TChunkMapView;
class TOverviewWalk;

// The Recording window: the whole recording named in the main window's file
// field at a glance, its verdict first, then its problems grouped by kind,
// its map and its summary, all filling in while the walk goes on. The
// record tables answer first, while every byte is read beside them: the map
// washed out where it is not read yet, then the verdict, PTS and PES checks
// of the whole file take the tables' place. The walks run on threads of
// their own, so the main window stays usable; their progress and Cancel are
// in this window (a Cancel after the tables' answer keeps their verdict),
// and F5 walks again. Neither F5 nor closing the window waits for
// a walk: the old one is cancelled and left to end by itself.
class TRecordingWindow final : public QWidget {
    Q_OBJECT

public:
    explicit TRecordingWindow(QWidget* parent = nullptr);
    ~TRecordingWindow() override;

    // Walks the file, unless it is the one shown or being walked.
    void Show(const QString& fileName);
    void Walk(const QString& fileName);
    void Cancel();
    bool Walking() const noexcept { return walk_ != nullptr; }
    // Waits for the walk to end and shows what it found (tests).
    void WaitForWalk();
    // Shows what the walk has found so far, as the window's timer does.
    void Poll();
    // Called on the thread of the walk of every byte before it begins (tests).
    void SetBeforeEveryByte(std::function<void()> call) { beforeEveryByte_ = std::move(call); }

    const QString& FileName() const noexcept { return fileName_; }
    QString HeadlineText() const;
    QString SummaryText() const;
    QString StatusText() const;
    // A word in the status line from the main window.
    void Say(const QString& text);
    TChunkMapView& MapView() const { return *map_; }
    TProblemTreeModel& Problems() const { return problems_->Problems(); }
    TProblemFilter& ProblemView() const { return problems_->View(); }
    // Chooses a row of the problem view (a kind: its first problem) as a
    // click on it does.
    void ChooseProblem(const QModelIndex& viewIndex);
    // Shows the problems of one kind alone, or of every kind.
    void ShowKind(std::optional<TProblemKind> kind);

Q_SIGNALS:
    // The problem's chunk of the recording shown, and its record for a
    // record's problem.
    void ProblemChosen(const QString& fileName, qint64 chunk, std::optional<std::size_t> record);
    // Chunks chosen on the map: one, or those of a mark.
    void ChunksChosen(const QString& fileName, qint64 first, qint64 count);
    // The walk found chunks that count their records in byte 0 alone.
    void EightBitCountsFound(const QString& fileName, qint64 chunks);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Take(TOverviewSnapshot snapshot);
    void TakeEveryByte(TOverviewSnapshot snapshot);
    void PresentTables(TRecordingOverview overview);
    void Present(TRecordingOverview overview, std::optional<std::int64_t> cancelledAt);
    void StatusFor(const TVerdict& verdict, std::int64_t found);
    void ShowStatus();

    QString fileName_;
    QLabel* fileLabel_;
    QLabel* headline_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QLabel* status_;
    TChunkMapView* map_;
    QPlainTextEdit* summary_;
    QSplitter* split_;
    TProblemPane* problems_;
    QTimer poll_;
    TRememberedPlace place_{QStringLiteral("RecordingWindow")};
    bool placed_ = false;
    QString statusBase_;
    QString said_; // the main window's word, until the next walk
    // The tables' overview is shown and every byte is being read: their
    // counts by kind, which the payloads' own kinds join.
    std::optional<std::array<std::int64_t, ProblemTable.size()>> tablesCounts_;
    std::function<void()> beforeEveryByte_;
    std::unique_ptr<TOverviewWalk> walk_;
};

} // namespace ravelin
