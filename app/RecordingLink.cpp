/*
 * Opens one Recording window per owner, made on first need and kept as the owner's child, and
 * routes its choices to the actions. Before a chunk is displayed, the stream file is first set
 * back to the window's file when the two differ.
 */
#include "RecordingLink.h"

#include "RecordingWindow.h"

namespace ravelin {

TRecordingWindow& TRecordingLink::Show()
{
    // Connections are made once, with the window, so a later Show adds none.
    if (!window_) {
        window_ = new TRecordingWindow(&owner_);
        QObject::connect(
            window_, &TRecordingWindow::ProblemChosen, &owner_,
            [this](const QString& file, qint64 chunk, std::optional<std::size_t> record) {
                DisplayIn(file);
                actions_.DisplayChunk(chunk, record);
            });
        QObject::connect(window_, &TRecordingWindow::ChunksChosen, &owner_,
                         [this](const QString& file, qint64 first, qint64 count) {
                             DisplayIn(file);
                             actions_.DisplayChunks(first, count);
                         });
        QObject::connect(window_, &TRecordingWindow::EightBitCountsFound, &owner_,
                         [this](const QString& file) { actions_.EightBitCounts(file); });
    }
    window_->Show(actions_.FileName());
    window_->show();
    window_->raise();
    window_->activateWindow();
    return *window_;
}

void TRecordingLink::DisplayIn(const QString& fileName)
{
    // The same file needs no change and no message.
    if (actions_.FileName() == fileName)
        return;
    actions_.SetFileName(fileName);
    window_->Say(QStringLiteral("Stream filename set back to %1.").arg(fileName));
}

} // namespace ravelin
