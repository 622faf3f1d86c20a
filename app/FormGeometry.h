#pragma once

#include <QObject>
#include <QSize>
#include <QTimer>

class QWidget;

namespace ravelin {

// The window's geometry as designed. The design gives the window's outer
// size, frame included, and its place; RichEdit1 follows the outer size.
// Once shown, the window keeps to its screen (KeptOnScreen).
class TFormGeometry final : public QObject {
public:
    // The window's size now is the designed outer size; the window goes to
    // the designed place. The client is the area that scrolls.
    TFormGeometry(QWidget& window, QWidget& listing, QWidget& client);

    // RichEdit1 follows the window's outer size, frame included: width - 30
    // by height - 185, or 10 high once the window is 195 or less.
    void FollowOuterSize();
    // On every resize, move and change of the window's state.
    void FrameMayHaveChanged();

private:
    void FitDesignedFrame();
    // Once the window is shown, and again once its frame has the designed
    // size (again).
    void KeepOnScreen(bool again = false);

    QWidget& window_;
    QWidget& listing_;
    QWidget& client_;
    QSize designedOuterSize_;
    bool framed_ = false; // the frame was given the designed outer size
    bool keptOnScreen_ = false;
    QTimer settle_;
};

} // namespace ravelin
