#pragma once

#include <QRect>

#include <algorithm>

namespace ravelin {

// Where a window's frame goes on a screen's available area: where it is,
// when it fits there; else moved as little as it takes to fit, and first
// made no larger than the area (the window's scroll bars reach the rest).
inline QRect KeptOnScreen(const QRect& frame, const QRect& available)
{
    if (available.contains(frame) || available.isEmpty())
        return frame;
    QRect kept(frame.topLeft(), frame.size().boundedTo(available.size()));
    kept.moveLeft(std::clamp(kept.left(), available.left(), available.right() + 1 - kept.width()));
    kept.moveTop(std::clamp(kept.top(), available.top(), available.bottom() + 1 - kept.height()));
    return kept;
}

} // namespace ravelin
