// A stream file dropped on the window is displayed once the drop is done.

#include "Form1.h"

#include "DamagedRecording.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace ravelin::test {
namespace {

TEST_F(OverviewTest, ADroppedFileIsDisplayed)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(stream_->Name()))});
    Offset().setText("1");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Listing().viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Listing().viewport(), &drop);
    EXPECT_EQ(RecordLabel(), "Records: 0"); // once the drop is done
    QApplication::processEvents();
    EXPECT_EQ(RecordLabel(), "Records: 2(dec)");
    EXPECT_FALSE(Listing().document()->isEmpty());
}

} // namespace
} // namespace ravelin::test
