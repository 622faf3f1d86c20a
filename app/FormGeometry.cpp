#include "FormGeometry.h"

#include "ScreenPlace.h"

#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ravelin {
namespace {

// Where the window opens; uic gives a top-level form its size only.
constexpr QPoint DesignPosition{196, 123};

} // namespace

TFormGeometry::TFormGeometry(QWidget& window, QWidget& listing, QWidget& client)
    : window_(window), listing_(listing), client_(client), designedOuterSize_(window.size())
{
    window_.move(DesignPosition);
    settle_.setSingleShot(true);
    settle_.setInterval(0);
    connect(&settle_, &QTimer::timeout, this, [this] {
        FitDesignedFrame();
        FollowOuterSize();
        KeepOnScreen();
    });
}

void TFormGeometry::FollowOuterSize()
{
    const QSize outer = window_.frameGeometry().size();
    listing_.resize(std::max(0, outer.width() - 30),
                    outer.height() > 195 ? outer.height() - 185 : 10);
    // The window scrolls once its client area is smaller than its controls.
    const QRect controls = client_.childrenRect();
    client_.setMinimumSize(controls.x() + controls.width(), controls.y() + controls.height());
}

// The design gives the window's outer size, frame included. The frame is
// known only once a window manager has framed the shown window; then the
// window is sized once so that its frame has the designed size. Without a
// window manager there is no frame and nothing to do.
void TFormGeometry::FitDesignedFrame()
{
    if (framed_ || !window_.isVisible() || window_.windowState() != Qt::WindowNoState)
        return;
    const QSize frame = window_.frameGeometry().size() - window_.size();
    if (frame.isNull())
        return;
    framed_ = true;
    window_.resize(designedOuterSize_ - frame);
    // The designed size with its frame may not fit the screen.
    QTimer::singleShot(0, this, [this] { KeepOnScreen(true); });
}

// The window manager may tell the frame's extents after the geometry they
// belong to, with nothing to say they changed: the rule runs once more when
// the events already queued are done.
void TFormGeometry::FrameMayHaveChanged()
{
    FitDesignedFrame();
    FollowOuterSize();
    settle_.start();
}

// The designed position, unless it would put the window partly off its
// screen: then as near to it as the screen allows, and no larger than the
// screen, whose controls the window's scroll bars then reach.
void TFormGeometry::KeepOnScreen(bool again)
{
    const QScreen* screen = window_.screen();
    if ((keptOnScreen_ && !again) || !screen || !window_.isVisible() ||
        window_.windowState() != Qt::WindowNoState)
        return;
    keptOnScreen_ = true;
    const QRect frame = window_.frameGeometry();
    const QRect kept = KeptOnScreen(frame, screen->availableGeometry());
    if (kept == frame)
        return;
    window_.resize(kept.size() - (frame.size() - window_.size()));
    window_.move(kept.topLeft());
}

} // namespace ravelin
