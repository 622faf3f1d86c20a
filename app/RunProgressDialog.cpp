#include "RunProgressDialog.h"

#include "MessageBoxes.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ravelin {

namespace {

// The window's Count field takes no more than this: it stands for "all of it".
constexpr std::int64_t LargestCount = std::numeric_limits<std::int32_t>::max();
// Often enough for the dialog to paint and take Cancel, seldom enough to
// cost the run nothing.
constexpr qint64 EventsIntervalMs = 50;
// A read of a file that takes longer than this is called a wait.
constexpr std::int64_t SlowReadMs = 200;

} // namespace

TProgressShown DescribeProgress(const TRunProgressFacts& facts)
{
    std::int64_t total = facts.ChunksAsked.value_or(LargestCount);
    if (facts.ChunksHeld)
        total = std::min(total, *facts.ChunksHeld);
    // A pipe or FIFO waits for its writer; a file's read for its disk, which
    // is said once it is slow.
    const std::string waiting = !facts.Waiting                 ? ""
                                : !facts.ChunksHeld            ? ": waiting for data"
                                : facts.WaitedMs >= SlowReadMs ? ": waiting for the read"
                                                               : "";
    if (total >= LargestCount)
        return {std::to_string(facts.BytesRead) + " bytes read" + waiting, 0, 0};
    total = std::max<std::int64_t>(total, 0);
    const std::int64_t done = std::clamp<std::int64_t>(facts.ChunksDone, 0, total);
    const std::int64_t reading = std::min(done + 1, total);
    return {"Chunk " + std::to_string(reading) + " of " + std::to_string(total) + waiting,
            static_cast<int>(done), static_cast<int>(total)};
}

TRunProgressDialog::TRunProgressDialog(QWidget& window, std::chrono::milliseconds delay)
    : window_(window), delay_(delay)
{
    elapsed_.start();
}

TRunProgressDialog::~TRunProgressDialog() = default;

bool TRunProgressDialog::KeepGoing(const TRunProgressFacts& facts)
{
    const qint64 now = elapsed_.elapsed();
    if (now < delay_.count()) {
        // A run that waits for a read lets the window paint meanwhile; its
        // input waits for the dialog, so nothing starts another run.
        if (facts.Waiting)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    }
    if (dialog_ && now - lastEvents_ < EventsIntervalMs)
        return !dialog_->wasCanceled();
    if (!dialog_)
        OpenDialog();
    const TProgressShown shown = DescribeProgress(facts);
    dialog_->setLabelText(QString::fromStdString(shown.Label));
    dialog_->setRange(0, shown.Maximum);
    dialog_->setValue(shown.Value);
    // setValue processes events only when the value changed; a wait for a
    // pipe's data changes nothing.
    QCoreApplication::processEvents();
    lastEvents_ = elapsed_.elapsed();
    return !dialog_->wasCanceled();
}

void TRunProgressDialog::OpenDialog()
{
    dialog_ = std::make_unique<QProgressDialog>(&window_);
    dialog_->setWindowTitle(QString::fromStdString(ProgramTitle()));
    dialog_->setCancelButtonText(QStringLiteral("Cancel"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    // Shown at once and kept to the end of the run, whatever the value.
    dialog_->setMinimumDuration(0);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    // Escape, or closing the dialog, cancels as its button does.
    QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), &QProgressDialog::cancel);
    dialog_->show();
}

} // namespace ravelin
