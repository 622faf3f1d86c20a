#pragma once

#include <QDialog>

namespace ravelin {

// What the colours stand for: those of the listing's record lines, and
// those of the Recording window's chunk map. A window beside the main one,
// from the listing's context menu.
class TColourLegend final : public QDialog {
    Q_OBJECT

public:
    explicit TColourLegend(QWidget* parent);
};

} // namespace ravelin
