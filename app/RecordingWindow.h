#pragma once

#include "ProblemTableModel.h"
#include "analysis/RecordingOverview.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace ravelin {

class TChunkMapView;

// The Recording window: the whole recording named in the main window's file
// field at a glance. The walk runs on a thread of its own, so the main
// window stays usable; its progress and Cancel are in this window, and F5
// walks again.
class TRecordingWindow final : public QWidget {
    Q_OBJECT

public:
    explicit TRecordingWindow(QWidget* parent = nullptr);
    ~TRecordingWindow() override;

    // Walks the file, unless it is the one shown or being walked.
    void Show(const QString& fileName);
    void Walk(const QString& fileName);
    void Cancel();
    bool Walking() const noexcept { return worker_.joinable(); }
    // Waits for the walk to end and shows what it found (tests).
    void WaitForWalk();

    const QString& FileName() const noexcept { return fileName_; }
    QString SummaryText() const;
    QString StatusText() const;
    TChunkMapView& MapView() const { return *map_; }
    TProblemTableModel& Problems() const { return *problems_; }
    // Chooses problem `row` as a click on it does.
    void ChooseProblem(int row);

Q_SIGNALS:
    // The problem's chunk, and its record for a record's problem.
    void ProblemChosen(qint64 chunk, std::optional<std::size_t> record);
    // Chunks chosen on the map: one, or a bin of them.
    void ChunksChosen(qint64 first, qint64 count);

private:
    class TWalkProgress;

    void Poll();
    void Present(TRecordingOverview overview);
    void JoinWorker();

    QString fileName_;
    QLabel* fileLabel_;
    QProgressBar* progress_;
    QPushButton* cancel_;
    QLabel* status_;
    TChunkMapView* map_;
    QPlainTextEdit* summary_;
    QTableView* table_;
    TProblemTableModel* problems_;
    QTimer poll_;

    std::unique_ptr<TWalkProgress> walkProgress_;
    std::thread worker_;
    std::mutex doneLock_;
    std::optional<TRecordingOverview> done_;
};

} // namespace ravelin
