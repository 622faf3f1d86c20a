/*
 * Two ways to pick a stream file: the open dialog, filtered by the endings RecordingEndings lists,
 * and a local file carried by a drag or a drop.
 */
#include "FileChoice.h"

#include "stream/RecordingFiles.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace ravelin {

QString AskStreamFile(QWidget& parent, const QString& current)
{
    // "TiVo recordings (*.ty *.ty+ *.tmf);;All files (*)"
    QStringList globs;
    // Each ending becomes a glob, "*" followed by the ending; the dialog starts in the current
    // file's folder.
    for (const TRecordingEnding& ending : RecordingEndings)
        globs << QStringLiteral("*") + QLatin1String(ending.Ending.data(),
                                                     static_cast<qsizetype>(ending.Ending.size()));
    return QFileDialog::getOpenFileName(
        &parent, QStringLiteral("Open stream file"), QFileInfo(current).path(),
        QStringLiteral("TiVo recordings (%1);;All files (*)").arg(globs.join(QLatin1Char(' '))));
}

std::optional<QString> TakeFileDrop(QEvent& event)
{
    auto& drop =
        static_cast<QDropEvent&>(event); // QDragEnterEvent and QDragMoveEvent are drops too
    const QList<QUrl> urls = drop.mimeData()->urls();
    // Only the first URL counts, and only if it names a local file.
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return std::nullopt;
    // Accepting drag enter and drag move events lets the drop itself arrive.
    drop.acceptProposedAction();
    return urls.front().toLocalFile();
}

} // namespace ravelin
