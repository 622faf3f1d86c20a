#pragma once

#include <functional>

class QPlainTextEdit;
class QPoint;

namespace ravelin {

// The listing's context menu: the edit's own, then what the window adds.
struct TListingMenuActions {
    std::function<void()> Find;
    std::function<void()> GoTo;
    std::function<void()> Recording;
    std::function<void()> Legend;
    // The record counts as the recorder wrote them, or as bytes 0-1.
    bool RecorderCounts = false;
    std::function<void(bool asRecorded)> ReadCounts;
};

void ShowListingMenu(QPlainTextEdit& listing, const QPoint& at, const TListingMenuActions& actions);

} // namespace ravelin
